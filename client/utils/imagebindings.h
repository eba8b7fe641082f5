// Counts of the plug-in utilities' avatar bindings, for tests and benchmarks. UI thread.
#pragma once

namespace client::utils {

// LumCroppedImageBinding objects alive now.
long liveImageBindings();

}  // namespace client::utils
