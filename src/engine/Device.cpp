#include "engine/Device.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Crypto.h"
#include "engine/Display.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Texture.h"

namespace eng {
namespace {
// Mixed with the machine id so the identifier is ours alone and cannot be turned back into it.
// The same key the player record used before this service existed, so stored identifiers match.
constexpr const char* kAppKey = "pintu.device-id.1f6c2e";
std::string gMachineIdPath = "/etc/machine-id";
// Stands in for the machine id when there is none, for the whole run.
std::string gFallbackId;
}  // namespace

std::string Device::lastOpenedURL;

void Device::SetMachineIdPath(std::string path) {
    gMachineIdPath = std::move(path);
    gFallbackId.clear();
}

std::string Device::UniqueIdentifier() {
    std::ifstream in(gMachineIdPath);
    std::string id;
    if (in) std::getline(in, id);
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back()))) id.pop_back();
    // An unset machine id ("uninitialized" on a fresh image) is the same on every machine.
    if (!id.empty() && id != "uninitialized") return Sha256Hex(std::string(kAppKey) + id);
    if (gFallbackId.empty()) {
        gFallbackId = Random::Hex(32);
        Log::Info("no machine id; this run uses a random device identifier");
    }
    return gFallbackId;
}

bool Device::OpenURL(const std::string& url) {
    bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    bool clean = url.find_first_of(" \t\r\n") == std::string::npos;
    if (!web || !clean) {
        Log::Error("not opening a non-web address: " + url);
        return false;
    }
    lastOpenedURL = url;
    if (Display::IsHeadless() || !Display::IsOpen()) {
        Log::Info("open URL (headless, not launched): " + url);
        return true;
    }
    // Twice forked so the browser launcher is never left as a zombie of the game.
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
}

std::optional<std::string> Device::EncodePNG(const Texture& texture) {
    SDL_Surface* s = texture.surface();
    if (!s) return std::nullopt;
    std::string out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return std::nullopt;
    // A growing memory sink: SDL has none, so write through a small callback table.
    rw->hidden.unknown.data1 = &out;
    rw->write = [](SDL_RWops* ctx, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(ctx->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* ctx, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ctx->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->close = [](SDL_RWops* ctx) -> int {
        SDL_FreeRW(ctx);
        return 0;
    };
    if (IMG_SavePNG_RW(s, rw, 1) != 0) {
        Log::Error(std::string("PNG encoding failed: ") + IMG_GetError());
        return std::nullopt;
    }
    return out;
}

bool Device::WriteFile(const std::string& path, std::string_view bytes, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    fs::path tmp = p;
    tmp += ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.close();  // a full disk often shows only when the last of the buffer goes out
        if (!f) {
            if (error) *error = "cannot write " + tmp.string();
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        if (error) *error = "cannot write " + path + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace eng
