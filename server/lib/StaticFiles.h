#pragma once
// Files of one folder served at / beside the messages (pintu-server --web DIR: the game built for
// the browser). A request names a file below the folder and nothing else: no "..", no hidden
// names, no way out through a link; a precompressed copy (NAME.br, NAME.gz) is sent when the
// browser accepts that encoding.
#include <optional>
#include <string>

#include "lib/HttpServer.h"

namespace srv {

class StaticFiles {
  public:
    // root must be a folder; its canonical path is kept (links in it are resolved per request).
    explicit StaticFiles(const std::string& root);

    // The answer for a GET of path (the request target without its query), or nullopt when the
    // path names no file below the root.
    std::optional<HttpAnswer> Answer(const std::string& path, const std::string& acceptEncoding) const;

    // The file below the root that path names ("/" is index.html), canonical, or nullopt.
    std::optional<std::string> Resolve(const std::string& path) const;
    static std::string ContentType(const std::string& file);
    // Whether an Accept-Encoding value takes the coding ("br", "gzip") with a q above 0.
    static bool Accepts(const std::string& acceptEncoding, const std::string& coding);

  private:
    std::optional<std::string> Inside(const std::string& file) const;
    std::string _root;
};

}  // namespace srv
