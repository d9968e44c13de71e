// The frame pace of a run of animation-frame times, for the browser tests' figures: the gaps' p50 and p99,
// and the frames a 60 Hz pace missed.
export const pace = (times) => {
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  const at = (p) => gaps[Math.min(gaps.length - 1, Math.floor(p * gaps.length))];
  const dropped = gaps.reduce((n, g) => n + Math.max(0, Math.round(g / (1000 / 60)) - 1), 0);
  return {gap_p50_ms: +at(0.5).toFixed(2), gap_p99_ms: +at(0.99).toFixed(2), dropped: dropped,
    of_frames: gaps.length + dropped};
};
