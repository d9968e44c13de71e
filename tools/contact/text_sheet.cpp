// saltburst-text-sheet: every text the game draws, in a given TrueType font, drawn by the game's own
// routines at the game's positions over the beach, and the measurements that decide whether a font fits.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game.h"
#include "platform/core/font.h"
#include "platform/headless/headless.h"

namespace {

using platform::draw_record;

// One 640 x 480 picture of the sheet, and the texts drawn into it.
struct panel {
    platform::frame_buffer picture;
    std::vector<draw_record> texts;
};

// An ink box in screen pixels: the union of the glyph pictures of a drawn text.
struct box {
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool empty() const { return right < left; }
    void add(const box &b) {
        left = std::min(left, b.left);
        top = std::min(top, b.top);
        right = std::max(right, b.right);
        bottom = std::max(bottom, b.bottom);
    }
};

// The glyph boxes of a text draw as the rasterizer places them (unturned, scaled about the corner).
std::vector<box> glyph_boxes(const draw_record &d) {
    std::vector<box> out;
    for (const platform::placed_glyph &g : platform::layout_text(game_font.id, d.text)) {
        const float x = d.x + static_cast<float>(g.x) * d.sx;
        const float y = d.y + static_cast<float>(g.y) * d.sy;
        out.push_back({x, y, x + static_cast<float>(g.picture.width) * d.sx,
                       y + static_cast<float>(g.picture.height) * d.sy});
    }
    return out;
}

box ink(const draw_record &d) {
    box all;
    for (const box &b : glyph_boxes(d)) all.add(b);
    return all;
}

bool touch(const box &a, const box &b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Runs `draw` over a fresh background and keeps the picture and the text draws it made.
template <typename F>
panel take(F draw) {
    platform::draw_log().clear();
    set_transform(0, 1, 1);
    set_alpha(1);
    set_color(255, 255, 255);
    clear_screen();
    draw_background();
    draw();
    panel p;
    p.picture = platform::back_buffer();
    for (const draw_record &d : platform::draw_log())
        if (d.op == platform::draw_op::text) p.texts.push_back(d);
    return p;
}

void set_player() {
    for (player_tag &p : players) {
        p.score = 0;
        p.best_score = 1980;
        p.round = 10;
        p.goal = 10;
        p.marooned = 0;
    }
}

// The banner as its update draws it while holding, at a chosen scale and top edge.
void banner(const std::string &text, float scale, float y) {
    message.enable = 1;
    message.growing = 0;
    message.counter = 50;
    message.alpha = 1;
    message.scale = scale;
    message.y = y;
    message.text = text;
    message.update();
}

std::vector<std::string> banner_texts() {
    const auto chain = [](std::int32_t kind) {
        return std::string(item_kinds[static_cast<std::size_t>(kind)].chain_label);
    };
    return {"Marooned! -250 pts",
            "Booty Penalty -500 pts",
            "Rum Penalty -250 pts",
            "Keg Penalty -100 pts",
            "Time Penalty -100 pts",
            "3" + chain(item_captain) + "1500",
            "4" + chain(item_crewman) + "1000",
            "2" + chain(item_chest) + "2000",
            "5" + chain(item_rum) + "750",
            "6" + chain(item_parrot) + "450",
            "Powder Keg Bonus: 800 pts",
            "New Best Score!",
            "Excellent! - Round: 10"};
}

// Lines that put the letters a reader confuses in a script side by side, in words.
const std::vector<std::string> confusable_lines = {
    "Score  Round  Marooned  Brinelark",
    "production  corn  burn  rn nr rm",
    "Music Volume  SoundFX Volume  UV",
    "0 O 10 O0 Goal x10 Off 100%",
    "Gold Cold  GC CG  Crew Captain",
    "ABCDEFGHIJKLM",
    "NOPQRSTUVWXYZ",
    "abcdefghijklm",
    "nopqrstuvwxyz",
    "0123456789  -  : ! % &",
};

std::vector<panel> draw_panels() {
    std::vector<panel> panels;
    set_player();
    chain_kind = 0;
    chain_count = 0;
    move_mouse(600, 215);  // no row picked, the sword clear of the texts
    flush_mouse();

    game_state = screen::title;
    mini_game = mini::saltburst;
    music_step = 10;
    sfx_step = 10;
    panels.push_back(take([] {
        menu_screen();
        draw_hud();
    }));

    game_state = screen::pause;
    mini_game = mini::dizzyburst;
    music_step = 0;
    sfx_step = 7;
    panels.push_back(take([] {
        grab_image(pause_image, 0, 0, 0);
        pause_screen();
        draw_hud();
    }));
    mini_game = mini::bladeburst;
    panels.push_back(take([] {
        game_state = screen::title;
        menu_screen();
        draw_hud();
    }));
    mini_game = mini::saltburst;
    music_step = 10;
    sfx_step = 10;

    game_state = screen::play;
    chain_kind = 3;
    chain_count = 3;
    players[0].marooned = 2;
    lost_kinds = {2, 4, 0};
    panels.push_back(take([] {
        draw_hud();
        banner("Excellent! - Round: 10", 1, 250);
    }));

    const std::vector<std::string> texts = banner_texts();
    panels.push_back(take([&] {
        for (std::size_t i = 0; i < texts.size(); ++i) banner(texts[i], 1, 8 + 36 * static_cast<float>(i));
    }));
    for (std::size_t first = 0; first < texts.size(); first += 5)
        panels.push_back(take([&] {
            for (std::size_t i = first; i < std::min(first + 5, texts.size()); ++i)
                banner(texts[i], 2, 6 + 94 * static_cast<float>(i - first));
        }));

    game_state = screen::game_over;
    over_delay = 0;
    players[0].marooned = 3;
    lost_kinds = {2, 4, 7};
    panels.push_back(take([] {
        game_over_screen();
        draw_hud();
    }));

    panels.push_back(take([] {
        set_blend(3);
        for (std::size_t i = 0; i < confusable_lines.size(); ++i) {
            const float y = 6 + 46 * static_cast<float>(i);
            set_color(20, 20, 20);
            draw_text(confusable_lines[i], 14, y + 2);
            set_color(250, 250, 0);
            draw_text(confusable_lines[i], 12, y);
        }
        set_color(255, 255, 255);
    }));
    message.enable = 0;
    return panels;
}

// Lays the panels out in a grid, each `zoom` times its size (pixels repeated), and writes the PNG.
bool write_sheet(const std::vector<const panel *> &panels, int columns, int zoom, const std::string &path) {
    constexpr int gap = 8;
    const int rows = (static_cast<int>(panels.size()) + columns - 1) / columns;
    const int pw = platform::screen_width * zoom, ph = platform::screen_height * zoom;
    platform::frame_buffer sheet;
    sheet.width = columns * pw + (columns - 1) * gap;
    sheet.height = rows * ph + (rows - 1) * gap;
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0xFF404040u);
    for (std::size_t n = 0; n < panels.size(); ++n) {
        const int ox = static_cast<int>(n) % columns * (pw + gap),
                  oy = static_cast<int>(n) / columns * (ph + gap);
        const platform::frame_buffer &from = panels[n]->picture;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                sheet.pixels[static_cast<std::size_t>(oy + y) * sheet.width + ox + x] =
                    from.pixels[static_cast<std::size_t>(y / zoom) * from.width + x / zoom];
    }
    return platform::save_png(sheet, path);
}

// What decides whether a font fits the game, measured on the draws the game made.
void measure(const std::vector<panel> &panels, const std::string &name) {
    const panel &title = panels[0];
    const panel &play = panels[3];

    // The footer: its text and its shadow, the two draws at the bottom of the title menu.
    box footer;
    int footer_width = 0;
    for (const draw_record &d : title.texts)
        if (d.y >= 440) {
            footer.add(ink(d));
            footer_width = text_width(d.text);
        }
    const float footer_left = footer.left, footer_right = platform::screen_width - footer.right;

    // The goal at the bottom right, with its shadow.
    box goal;
    for (const draw_record &d : play.texts)
        if (d.text.starts_with("Goal x")) goal.add(ink(d));
    const bool goal_fits = goal.left >= 0 && goal.right <= platform::screen_width && goal.top >= 0 &&
                           goal.bottom <= platform::screen_height;

    // Menu rows: the texts (not the shadows) of rows 250, 275 ... 375, each against the next.
    float row_gap = 1e9f;
    int touching = 0, shadow_touching = 0;
    for (int row = 0; row < 5; ++row) {
        std::vector<box> upper, lower, upper_shadow;
        for (const draw_record &d : title.texts) {
            const int y0 = 250 + 25 * row;
            const bool shadow = d.r == 5 && d.g == 5 && d.b == 5;
            std::vector<box> glyphs = glyph_boxes(d);
            if (!shadow && d.y == static_cast<float>(y0)) upper = glyphs;
            if (!shadow && d.y == static_cast<float>(y0 + 25)) lower = glyphs;
            if (shadow && d.y == static_cast<float>(y0 + 4)) upper_shadow = glyphs;
        }
        box u, l;
        for (const box &b : upper) u.add(b);
        for (const box &b : lower) l.add(b);
        row_gap = std::min(row_gap, l.top - u.bottom);
        for (const box &a : upper)
            for (const box &b : lower) touching += touch(a, b);
        for (const box &a : upper_shadow)
            for (const box &b : lower) shadow_touching += touch(a, b);
    }

    // Every text the game draws at its own positions stays on the screen (the banner panels are
    // laid out by this sheet, so only the menus, play and game over count).
    int off_screen = 0;
    std::set<std::string> off_screen_texts;
    for (std::size_t n : {0u, 1u, 2u, 3u, 8u}) {
        for (const draw_record &d : panels[n].texts) {
            const box b = ink(d);
            if (!b.empty() && (b.left < 0 || b.top < 0 || b.right > platform::screen_width ||
                               b.bottom > platform::screen_height)) {
                ++off_screen;
                off_screen_texts.insert(d.text);
            }
        }
    }
    std::string off_list;
    for (const std::string &t : off_screen_texts) off_list += (off_list.empty() ? "" : ", ") + t;
    int widest_banner = 0;
    for (const std::string &t : banner_texts()) widest_banner = std::max(widest_banner, text_width(t));

    std::printf(
        "%-22s footer %3d px, free %5.1f | %5.1f, bottom %5.1f  goal right %5.1f bottom %5.1f %-4s  "
        "rows gap %5.1f, touching %2d, shadow on next %2d  off screen %d  widest banner %d  [%s]\n",
        name.c_str(), footer_width, footer_left, footer_right, footer.bottom, goal.right, goal.bottom,
        goal_fits ? "fits" : "CUT", row_gap, touching, shadow_touching, off_screen, widest_banner,
        off_list.c_str());
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr,
                     "usage: saltburst-text-sheet FONT.ttf SHEET.png [ZOOMED.png]\n"
                     "  draws every text of the game in the font at 28 px at the game's positions;\n"
                     "  ZOOMED.png holds the menus, play, game over and letters at 2x\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        std::fprintf(stderr, "saltburst-text-sheet: cannot read %s\n", argv[1]);
        return 1;
    }
    platform::headless &h = platform::install_headless();
    h.press_key(key_escape);
    startup();
    // The font under test takes the game font's place, at the game's size and style.
    register_embedded("fonts\\under-test.ttf", bytes.data(), bytes.size());
    game_font = load_image_font("fonts\\under-test.ttf", 28, 4);
    if (game_font.id == 0) return 1;
    set_image_font(game_font);

    const std::vector<panel> panels = draw_panels();
    std::vector<const panel *> all;
    for (const panel &p : panels) all.push_back(&p);
    bool ok = write_sheet(all, 3, 1, argv[2]);
    if (argc == 4) ok = write_sheet({&panels[0], &panels[3], &panels[8], &panels[9]}, 2, 2, argv[3]) && ok;
    if (!ok) {
        std::fprintf(stderr, "saltburst-text-sheet: cannot write the sheet\n");
        return 1;
    }
    std::string name = argv[1];
    name = name.substr(name.find_last_of('/') + 1);
    measure(panels, name);
    return 0;
}
