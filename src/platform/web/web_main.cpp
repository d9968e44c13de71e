// The browser page's main(): installs the web backend and runs the game's main routine. The page calls
// it once the player has clicked the cover and the saved best scores are loaded.
#include "platform/web/web_backend.h"
#include "shell/shell.h"

int main() {
    platform::install_web_backend();
    return game_main();
}
