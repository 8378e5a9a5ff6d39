#pragma once
// Avatar pictures, downloaded one at a time and kept for the life of the game.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Http.h"
#include "engine/Singleton.h"
#include "engine/Sprite.h"

class HeadIcon : public eng::SingletonBehaviour<HeadIcon> {
  public:
    // The picture size asked of the avatar service, appended to the address.
    static constexpr const char* kSizeSuffix = "96";
    using Handler = std::function<void(const std::string& url, const eng::SpritePtr& sprite)>;

    class Request {
      public:
        Request(std::string url, Handler handler) : _url(std::move(url)), _handler(std::move(handler)) {}
        const std::string& url() const { return _url; }
        const std::string& error() const { return _error; }
        bool finished() const { return _remove; }

      private:
        friend class HeadIcon;
        std::string _url;
        Handler _handler;
        std::shared_ptr<eng::HttpTransfer> _request;
        eng::SpritePtr _sprite;
        bool _remove = false;
        std::string _error;
    };

    // Queues the picture at url + "96"; handler gets that full address and the sprite.
    void GetIcon(const std::string& url, Handler handler);

    void Update(float dt) override;

    size_t pending() const { return _requests.size() + (_current ? 1 : 0); }
    const std::shared_ptr<Request>& current() const { return _current; }
    bool cached(const std::string& fullUrl) const { return _cache.count(fullUrl) > 0; }
    const char* TypeName() const override { return "HeadIcon"; }

  private:
    void advance(Request& r);

    std::deque<std::shared_ptr<Request>> _requests;
    std::shared_ptr<Request> _current;
    std::map<std::string, eng::SpritePtr> _cache;
};
