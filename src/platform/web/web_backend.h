// The browser backend (WebAssembly): installed by the page's main() in place of the desktop's.
#pragma once

namespace platform {

void install_web_backend();

}  // namespace platform
