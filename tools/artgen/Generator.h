// Writes the whole generated art tree: pictures, thumbnails, the UI atlas and the sound clips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

// Every file the generator writes, relative to the output folder ("puzzle/pic_pt_1.png", ...).
std::vector<std::string> artFiles();

// Encoded bytes of one output file, by its relative path; empty for a path not in artFiles().
// Index files are produced by generateArt only.
std::vector<uint8_t> renderFile(const std::string& relPath);

// Generates everything into outDir on `jobs` threads, then writes the stamp file ".stamp" last.
// Returns false (having logged why) when any file could not be written.
bool generateArt(const std::string& outDir, int jobs);

}  // namespace art
