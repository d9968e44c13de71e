// The functions the browser backend calls (declared extern "C" in web_backend.cpp); they hand over to
// the page's half in web_pre.js.
mergeInto(LibraryManager.library, {
  sb_set_title: function(title) {
    document.title = UTF8ToString(title);
  },
  sb_present: function(pixels, width, height) {
    if (pixels) Module.sbShow(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
    if (!Module.sbFirstFrame) {
      Module.sbFirstFrame = performance.now();
      Module.sbFetchMusic('play');
      Module.sbFetchCopies();
    }
  },
  sb_show: function(pixels, width, height) {
    Module.sbShow(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
  },
  sb_picture_scale: function() {
    Module.sbFit(640, 480);
    return Module.sbView.w / 640;
  },
  sb_place: function(width, height, out) {
    Module.sbFit(width, height);
    const v = Module.sbView;
    HEAP32[out >> 2] = v.x;
    HEAP32[(out >> 2) + 1] = v.y;
    HEAP32[(out >> 2) + 2] = v.w;
    HEAP32[(out >> 2) + 3] = v.h;
    HEAP32[(out >> 2) + 4] = Module.canvas.height;
  },
  sb_copies_wanted: function(times) {
    Module.sbCopiesTimes = times;
  },
  sb_drawing: function(way, scale, full, software, webgl) {
    Module.sbDrawing = {way: UTF8ToString(way), scale: scale, full: full, software: software, webgl: webgl};
    console.info(`Saltburst draws ${Module.sbDrawing.way === 'webgl2' ? 'with WebGL 2' : 'in software'} at ` +
      `${scale.toFixed(3)} times the game's pixels (the canvas has ${full.toFixed(3)}): at the canvas's a busy ` +
      `frame took ${software.toFixed(1)} ms in software` +
      (webgl > 0 ? `, ${webgl.toFixed(1)} ms with WebGL 2` : ' (no WebGL 2 here)'));
  },
  sb_gl_lost: function() {
    return Module.sbGLLost ? 1 : 0;
  },
  sb_next_event: function(out) {
    const e = Module.sbEvents.shift();
    if (!e) return 0;
    HEAP32[out >> 2] = e[0];
    HEAP32[(out >> 2) + 1] = e[1];
    HEAP32[(out >> 2) + 2] = e[2];
    return 1;
  },
  sb_hidden: function() {
    return document.hidden ? 1 : 0;
  },
  sb_gamepads: function() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads() || []) : [];
    return pads.filter((p) => p && p.connected).length;
  },
  sb_now: function() {
    return performance.now();
  },
  sb_audio_rate: function() {
    return Module.sbAudio ? Module.sbAudio.ctx.sampleRate : 0;
  },
  sb_audio_wanted: function() {
    const a = Module.sbAudio;
    return a ? Math.max(0, a.target - a.queued()) : 0;
  },
  sb_audio_push: function(stereo, frames) {
    const a = Module.sbAudio;
    if (!a) return;
    const f = HEAPF32.subarray(stereo >> 2, (stereo >> 2) + 2 * frames);
    const left = new Float32Array(frames), right = new Float32Array(frames);
    let peak = a.peak;
    for (let i = 0; i < frames; ++i) {
      left[i] = f[2 * i];
      right[i] = f[2 * i + 1];
      peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    }
    a.push(left, right);
    // What the game has sounded so far, for the page's tests.
    a.pushed += frames;
    a.peak = peak;
  },
  sb_sync_saves: function() {
    Module.sbSyncSaves();
  },
  sb_keep_replays: function() {
    Module.sbKeepReplays();
  },
  sb_show_end: function() {
    Module.sbShowEnd();
  },
  sb_tick: function(time) {
    return Module.sbTick(time) ? 1 : 0;
  },
  sb_tick_done: function() {
    Module.sbTickDone();
  },
  sb_music_ready: function(name) {
    return Module.sbMusicReady(UTF8ToString(name)) ? 1 : 0;
  },
  sb_set_stepped: function() {
    Module.sbSetStepped();
  },
});
