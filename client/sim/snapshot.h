// `snapshot`: draws what the client's windows show, from the toolkit's window tree (geometry,
// effective skins, pictures by id, texts and fonts, what windows paint themselves) into a PNG.
// UI thread.
#pragma once

#include <string>
#include <vector>

#include "client/render/renderer.h"

namespace chsim {

class Runner;

enum class SnapshotArea { All, Tab, Detail };

struct SnapshotResult {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;  // pixels written
    int missingPictures = 0;
    std::vector<std::string> cutTexts;  // texts that do not fit their box
};

SnapshotResult takeSnapshot(Runner& runner, const std::string& path, SnapshotArea area, double scale);

}  // namespace chsim
