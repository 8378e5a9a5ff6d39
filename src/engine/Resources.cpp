/*
 * Finds the asset folder and serves text, pictures and sprites from it by relative name. A picture
 * is looked for in the cache, then among the files read ahead, then on disk, and ends as a
 * placeholder if those fail. Prefetch's workers hand results over through futures in Prefetcher,
 * whose map is guarded by a mutex; the Cache has no lock, and the worker loop keeps away from it
 * by taking a copy of the root. Both are process-wide, and ClearCache, which SetRoot runs first,
 * empties them.
 */
#include "engine/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "engine/Log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/Web.h"
#endif

namespace eng {
namespace {

struct Cache {
    std::string root = "assets";
    std::map<std::string, TexturePtr, std::less<>> textures;
    std::map<std::string, SpritePtr, std::less<>> atlas;
    // Whether an atlas sprite's file is there, asked once per name: drawing asks every frame.
    std::map<std::string, bool, std::less<>> atlasFiles;
    // Messages already logged; ClearCache empties it, so a fault that is still there is logged
    // again.
    std::set<std::string, std::less<>> reported;
    bool slicesLoaded = false;
    std::map<std::string, SpriteBorder, std::less<>> slices;
};

Cache& C() {
    static Cache c;
    return c;
}

std::optional<std::string> ReadFile(const std::string& path) {
#ifdef __EMSCRIPTEN__
    web::EnsureAsset(path);  // a stage's picture comes when it is first read
#endif
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // One read of the whole file (a stream copy grows the string a page at a time: a music file
    // took tens of milliseconds of start-up).
    std::streamoff size = in.tellg();
    std::string out;
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(out.data(), size);
        // Cut to what was really read, should the file have shrunk since its size was taken.
        out.resize(static_cast<size_t>(in.gcount()));
        if (in.bad()) return std::nullopt;
    } else {
        // Not a regular file (or empty): read as a stream.
        in.clear();
        in.seekg(0);
        std::ostringstream ss;
        ss << in.rdbuf();
        out = ss.str();
    }
    return out;
}

// Files read ahead on worker threads, by path relative to the root.
struct Prefetched {
    bool picture = false;
    std::optional<std::string> bytes;  // kept for files that are not pictures
    TexturePtr texture;                // a picture, decoded (null when it would not decode)
};
struct Prefetcher {
    std::mutex mutex;
    // Holds a file from Prefetch until its first use: Take removes the entry, so a second read of
    // the same name goes to disk.
    std::map<std::string, std::shared_future<std::shared_ptr<Prefetched>>, std::less<>> files;
    std::vector<std::thread> workers;
    // Destroying a std::thread that is still joinable ends the program, so the workers are waited
    // for.
    ~Prefetcher() { Join(); }
    void Join() {
        for (auto& w : workers)
            if (w.joinable()) w.join();
        workers.clear();
    }
    // The file's result when it was read ahead (waiting for it if need be), taken out.
    std::shared_ptr<Prefetched> Take(std::string_view relative) {
        std::shared_future<std::shared_ptr<Prefetched>> f;
        {
            // Only the lookup is under the lock. The wait in f.get() comes after it, so a slow
            // decode does not hold the mutex.
            std::lock_guard lock(mutex);
            auto it = files.find(relative);
            if (it == files.end()) return nullptr;
            f = it->second;
            files.erase(it);
        }
        return f.get();
    }
};

Prefetcher& P() {
    static Prefetcher p;
    return p;
}

void ReportOnce(const std::string& what) {
    if (C().reported.insert(what).second) Log::Error(what);
}

const std::map<std::string, SpriteBorder, std::less<>>& Slices() {
    auto& c = C();
    if (c.slicesLoaded) return c.slices;
    // Set before reading, so a missing or broken file is tried once and not again for each sprite;
    // ClearCache resets it.
    c.slicesLoaded = true;
    auto text = Resources::ReadText("art/ui/slices.json");
    if (!text) return c.slices;
    try {
        auto j = nlohmann::json::parse(*text);
        for (auto& [name, v] : j.items()) {
            bool ok = v.is_array() && v.size() == 4;
            for (size_t i = 0; ok && i < 4; ++i)
                ok = v[i].is_number() && v[i].get<double>() >= 0 && v[i].get<double>() <= 4096;
            if (!ok) {
                Log::Error("art/ui/slices.json: borders of " + name +
                           " are not four numbers from 0 to 4096: " + v.dump());
                continue;
            }
            // The file lists left, top, right, bottom.
            c.slices[name] = {v[0].get<float>(), v[3].get<float>(), v[2].get<float>(), v[1].get<float>()};
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("art/ui/slices.json is not valid: ") + e.what());
    }
    return c.slices;
}

}  // namespace

bool Resources::IsRoot(const std::string& dir) {
    // The error_code overloads make an unreachable folder a plain false instead of an exception.
    std::error_code ec;
    namespace fs = std::filesystem;
    return !dir.empty() && fs::is_regular_file(fs::path(dir) / "Config" / "Config.json", ec) &&
           fs::is_directory(fs::path(dir) / "layouts", ec);
}

std::vector<std::string> Resources::RootCandidates(const std::string& programDir,
                                                   const std::string& workingDir) {
    namespace fs = std::filesystem;
    // FindRoot takes the first candidate that fits, so this order is the precedence: beside the
    // program, the share folder next to it, the working directory last.
    std::vector<std::string> out;
    if (!programDir.empty()) {
        fs::path program(programDir);
        out.push_back((program / "assets").lexically_normal().string());
        out.push_back((program / ".." / "share" / "pintu").lexically_normal().string());
    }
    if (!workingDir.empty()) out.push_back((fs::path(workingDir) / "assets").lexically_normal().string());
    return out;
}

std::optional<std::string> Resources::FindRoot(const std::vector<std::string>& candidates) {
    for (const auto& c : candidates)
        if (IsRoot(c)) return c;
    return std::nullopt;
}

std::string Resources::ProgramDir() {
    // SDL reads /proc/self/exe on Linux and needs no SDL_Init for it.
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::string dir = base;
    SDL_free(base);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

void Resources::SetRoot(std::string root) {
    // Must come first: the entries are named relative to the old root, and workers may still be
    // reading below it.
    ClearCache();
    C().root = std::move(root);
}

const std::string& Resources::Root() {
    return C().root;
}

std::string Resources::PathOf(std::string_view relative) {
    return C().root + "/" + std::string(relative);
}

TexturePtr Resources::LoadTexture(std::string_view path) {
    auto& c = C();
    if (auto it = c.textures.find(path); it != c.textures.end()) return it->second;
    std::string file = PathOf("art/" + std::string(path) + ".png");
    TexturePtr t;
    // Take removes the entry even when it is not used. A file the worker could not read has
    // picture false and gets a second try through ReadText.
    if (auto pre = P().Take("art/" + std::string(path) + ".png"); pre && pre->picture) {
        t = pre->texture;
        if (!t) ReportOnce("picture unreadable: " + file + " (drawn as a placeholder)");
    } else if (auto bytes = ReadText("art/" + std::string(path) + ".png")) {
        t = Texture::FromEncoded(*bytes, std::string(path));  // says why when it cannot
        if (!t) ReportOnce("picture unreadable: " + file + " (drawn as a placeholder)");
    } else {
        ReportOnce("picture missing: " + file + " (drawn as a placeholder)");
    }
    if (!t) t = Texture::Placeholder(std::string(path));
    // Placeholders are kept too, so a missing file is not looked for again at the next call;
    // Release or ClearCache allows another try.
    c.textures.emplace(std::string(path), t);
    return t;
}

bool Resources::TextureExists(std::string_view path) {
    std::string file = PathOf("art/" + std::string(path) + ".png");
#ifdef __EMSCRIPTEN__
    if (web::LaterAsset(file)) return true;
#endif
    return std::filesystem::exists(file);
}

SpritePtr Resources::LoadSprite(std::string_view path) {
    return Sprite::FromTexture(LoadTexture(path), std::string(path));
}

void Resources::Release(std::string_view path) {
    auto& c = C();
    // An AtlasSprite entry made from this texture stays in the atlas map; the next LoadTexture of
    // the path loads the file again.
    if (auto it = c.textures.find(path); it != c.textures.end()) c.textures.erase(it);
}

SpritePtr Resources::AtlasSprite(std::string_view name) {
    auto& c = C();
    if (auto it = c.atlas.find(name); it != c.atlas.end()) return it->second;
    SpritePtr s = Sprite::FromTexture(LoadTexture("ui/" + std::string(name)), std::string(name));
    auto& sl = Slices();
    // Keys are the bare sprite names, without ui/. A name not listed keeps the border the sprite
    // came with.
    if (auto it = sl.find(name); it != sl.end()) s->border = it->second;
    c.atlas.emplace(std::string(name), s);
    return s;
}

bool Resources::HasAtlasSprite(std::string_view name) {
    // A no is remembered as well, so a file added later is not noticed until ClearCache.
    auto& files = C().atlasFiles;
    if (auto it = files.find(name); it != files.end()) return it->second;
    bool exists = TextureExists("ui/" + std::string(name));
    files.emplace(std::string(name), exists);
    return exists;
}

std::vector<std::string> Resources::AtlasNames() {
    std::vector<std::string> out;
    auto text = ReadText("art/ui/index.json");
    if (!text) {
        ReportOnce("atlas index missing: " + PathOf("art/ui/index.json"));
        return out;
    }
    try {
        for (auto& v : nlohmann::json::parse(*text))
            if (v.is_string()) out.push_back(v.get<std::string>());
    } catch (const std::exception& e) {
        Log::Error(std::string("atlas index is not valid: ") + e.what());
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> Resources::LoadTextFiles(std::string_view folder,
                                                                          std::string_view extension) {
    std::vector<std::pair<std::string, std::string>> out;
    std::filesystem::path dir = PathOf(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        Log::Error("folder missing: " + dir.string());
        return out;
    }
    for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != extension) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        out.emplace_back(entry.path().stem().string(), ss.str());
    }
    // The directory gives its entries in no set order; sorting by name makes the result the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> Resources::ReadText(std::string_view relative) {
    // The bytes are moved out, and a prefetch that could not read the file returns nullopt here
    // without a second look at the disk. A picture read ahead holds no raw bytes, so it is dropped
    // and the file is read anew.
    if (auto pre = P().Take(relative); pre && !pre->picture) return std::move(pre->bytes);
    return ReadFile(PathOf(relative));
}

void Resources::Prefetch(std::string_view folder, std::string_view extension) {
#ifdef __EMSCRIPTEN__
    // No worker threads in the browser build: files are read when they are first used.
    return;
#endif
    std::error_code ec;
    auto jobs =
        std::make_shared<std::vector<std::pair<std::string, std::promise<std::shared_ptr<Prefetched>>>>>();
    for (auto& e : std::filesystem::directory_iterator(PathOf(folder), ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != extension) continue;
        std::string rel = std::string(folder) + "/" + e.path().filename().string();
        // A picture loaded already is not decoded twice (nor kept a second time).
        if (extension == ".png" && rel.starts_with("art/") &&
            C().textures.contains(std::string_view(rel).substr(4, rel.size() - 8)))
            continue;
        jobs->emplace_back(rel, std::promise<std::shared_ptr<Prefetched>>());
    }
    if (jobs->empty()) return;
    auto& p = P();
    {
        std::lock_guard lock(p.mutex);
        // Entered before any worker starts, so a load that follows straight away finds the file
        // and waits for it instead of reading it twice. A name entered again replaces its old
        // entry.
        for (auto& [rel, promise] : *jobs) p.files[rel] = promise.get_future().share();
    }
    // The workers share this counter, and each fetch gives a different index, so no two touch the
    // same job; the list itself no longer changes.
    auto next = std::make_shared<std::atomic<size_t>>(0);
    std::string root = C().root;
    bool pictures = extension == ".png";
    // hardware_concurrency may be 0 when unknown, which becomes one worker; 16 becomes four.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned i = 0; i < n; ++i)
        p.workers.emplace_back([jobs, next, root, pictures] {
            // SDL keeps a thread's error text in storage of its own that only its own threads free.
            struct TlsCleanup {
                ~TlsCleanup() { SDL_TLSCleanup(); }
            } tls;
            for (size_t k; (k = (*next)++) < jobs->size();) {
                auto& [rel, promise] = (*jobs)[k];
                auto out = std::make_shared<Prefetched>();
                out->bytes = ReadFile(root + "/" + rel);
                if (pictures && out->bytes && rel.starts_with("art/")) {
                    // Named as LoadTexture names it: the path below art/ without ".png".
                    out->picture = true;
                    // The numbers drop art/ in front and .png behind: art/ui/x.png has 12
                    // characters, and substr(4, 4) leaves ui/x.
                    out->texture = Texture::FromEncoded(*out->bytes, rel.substr(4, rel.size() - 8));
                    out->bytes.reset();
                }
                // Fulfilled even when reading failed, with bytes empty, so that Take gets an
                // answer rather than a broken promise.
                promise.set_value(out);
            }
        });
}

void Resources::ClearCache() {
    auto& c = C();
    // Waits for the jobs still queued and not just the current ones, as the workers stop only at
    // the end of their list. Joining first means none of them is still decoding when the maps are
    // emptied.
    P().Join();
    {
        std::lock_guard lock(P().mutex);
        P().files.clear();
    }
    c.textures.clear();
    c.atlas.clear();
    c.atlasFiles.clear();
    c.reported.clear();
    c.slices.clear();
    c.slicesLoaded = false;
}

}  // namespace eng
