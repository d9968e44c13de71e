// Pictures made for a drawing scale: how many texels a picture takes at a scale, and a picture drawn at
// one scale remade at another without anything of one logical pixel bleeding into its neighbour's texels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/core.h"

namespace platform {

// Texels across (or down) a picture of `logical` pixels at `scale` texels per pixel: the product rounded up,
// at least 1. At scale 1 the logical size itself.
int texels_for(int logical, double scale);

// The texels of a picture held at `from` texels per logical pixel (src_w x src_h, row after row), remade
// at `to` texels per logical pixel into out_w x out_h texels. Each new texel is the mean of the source
// over its footprint, cut to the one logical pixel its centre lies in, so that a texel never takes from
// a neighbouring logical pixel: a picture cut from a sheet along whole logical pixels (as the sprites
// are cut from between the sheet's grid lines) takes nothing from beyond its edge at any scale. Where
// the centre lies beyond the source's logical size the texel is clear black. The channels are averaged
// as they are stored (a masked picture's clear texels are black, so its edges come out with their alpha
// and colour mixed towards clear black, as the rasterizer's bilinear sampling mixes them).
texel_buffer rescale_picture(const std::uint32_t *src, int src_w, int src_h, double from, double to,
                             int out_w, int out_h);

// The name of a picture's copy drawn at `times` its size: "graphx\sbst_sf1.png" with 2 is
// "graphx\sbst_sf1@2x.png".
std::string scaled_picture_name(std::string_view name, int times);

}  // namespace platform
