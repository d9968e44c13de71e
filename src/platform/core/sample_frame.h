// A frame of draws like a busy moment of play, on pictures of its own: how fast a renderer draws at a
// drawing scale is measured with it at start-up, before the game has made any picture.
#pragma once

namespace platform {

class sample_frame {
  public:
    // Sets the drawing scale and makes the scene's pictures at it. The image store must hold no picture
    // of the game's: every picture and font is forgotten again when this goes (the renderer, the scale
    // and the back buffer stay).
    explicit sample_frame(double scale);
    ~sample_frame();
    sample_frame(const sample_frame &) = delete;
    sample_frame &operator=(const sample_frame &) = delete;

    // Clears the screen and draws the scene as it is `k` frames on: a backdrop over the whole screen,
    // thirty bubbles turning and scaled (an item masked, a ring and a shine blended over it), ten growing
    // explosions, forty sparks and a dozen bands where the heads-up display's texts would be.
    void draw(int k) const;

  private:
    int backdrop_ = 0, item_ = 0, ring_ = 0, blast_ = 0, spark_ = 0;
};

}  // namespace platform
