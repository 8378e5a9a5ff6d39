#pragma once
// Device services: a stable identifier, the system browser, PNG encoding and file writes.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class Texture;

class Device {
  public:
    // SHA-256 (hex) of the application key and the machine id; the raw id never leaves here.
    // Without a machine id: a random 32-hex-digit GUID, the same for the rest of the run.
    static std::string UniqueIdentifier();
    // Where the machine id is read from (tests point it elsewhere).
    static void SetMachineIdPath(std::string path);

    // Opens an http(s) address in the system browser (xdg-open, the address as an argument, no
    // shell). Headless runs only log it. False for anything but an http(s) address.
    static bool OpenURL(const std::string& url);
    static std::string lastOpenedURL;

    // PNG bytes of a texture's pixels.
    static std::optional<std::string> EncodePNG(const Texture& texture);
    // Writes bytes to a file (through a temporary file and a rename, so a reader never sees half of
    // it), making the folder when needed.
    static bool WriteFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);
};

}  // namespace eng
