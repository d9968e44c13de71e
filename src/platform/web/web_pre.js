// The page's half of the browser backend: input events queued for the game, frame pacing, Web Audio, the
// saved best scores, the music, the cover and the closing page (the drawing is in web_draw.js).
'use strict';

Module.noInitialRun = true;
Module.sbEvents = [];
Module.sbFrameTimes = [];  // animation-frame times of the frames the game ran, for the figures
Module.sbWork = [];        // milliseconds the game's thread worked on each frame, for the figures

// --- input, queued until the game takes it in at its next frame

// Windows virtual-key codes, as the desktop reports them, by the key's place on the keyboard.
Module.sbKeyCodes = (function() {
  const k = {
    Backspace: 8, Tab: 9, Enter: 13, Pause: 19, CapsLock: 20, Escape: 27, Space: 32, PageUp: 33,
    PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
    PrintScreen: 44, Insert: 45, Delete: 46, MetaLeft: 91, MetaRight: 92, ContextMenu: 93,
    NumpadMultiply: 106, NumpadAdd: 107, NumpadSubtract: 109, NumpadDecimal: 110, NumpadDivide: 111,
    NumLock: 144, ScrollLock: 145, ShiftLeft: 160, ShiftRight: 161, ControlLeft: 162, ControlRight: 163,
    AltLeft: 164, AltRight: 165, Semicolon: 186, Equal: 187, Comma: 188, Minus: 189, Period: 190,
    Slash: 191, Backquote: 192, BracketLeft: 219, Backslash: 220, BracketRight: 221, Quote: 222,
  };
  for (let i = 0; i < 26; ++i) k['Key' + String.fromCharCode(65 + i)] = 65 + i;
  for (let i = 0; i < 10; ++i) {
    k['Digit' + i] = 48 + i;
    k['Numpad' + i] = 96 + i;
  }
  for (let i = 1; i <= 24; ++i) k['F' + i] = 111 + i;
  return k;
})();

Module.sbListen = function() {
  const canvas = Module.canvas;
  const queue = (kind, a, b) => Module.sbEvents.push([kind, a, b]);
  // The browser keeps reload, full screen and its tools.
  const browserKeys = {F5: 1, F11: 1, F12: 1};
  const onKey = (down) => (e) => {
    const code = Module.sbKeyCodes[e.code];
    if (code === undefined || browserKeys[e.code]) return;
    e.preventDefault();
    if (!e.repeat) queue(1, code, down ? 1 : 0);
  };
  window.addEventListener('keydown', onKey(true));
  window.addEventListener('keyup', onKey(false));
  // A key held while the page loses the focus is let go, so it does not stay down for the game.
  window.addEventListener('blur', () => {
    for (const code of Object.values(Module.sbKeyCodes)) queue(1, code, 0);
    for (const b of [1, 2, 3]) queue(2, b, 0);
  });
  const move = (e) => {
    const v = Module.sbView;
    const r = canvas.getBoundingClientRect();
    const x = ((e.clientX - r.left) * v.dpr - v.x) * 640 / v.w;
    const y = ((e.clientY - r.top) * v.dpr - v.y) * 480 / v.h;
    queue(3, Math.min(639, Math.max(0, Math.floor(x))), Math.min(479, Math.max(0, Math.floor(y))));
  };
  const buttons = {0: 1, 1: 3, 2: 2};
  window.addEventListener('mousemove', move);
  canvas.addEventListener('mousedown', (e) => {
    move(e);
    if (buttons[e.button]) queue(2, buttons[e.button], 1);
    e.preventDefault();
  });
  window.addEventListener('mouseup', (e) => {
    if (buttons[e.button]) queue(2, buttons[e.button], 0);
  });
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
};

// The first connected gamepad as joystick port 0, numbered as the desktop numbers it. A pad in the
// browser's standard mapping: A 0, B 1, X and Start both 2, Y 3, the shoulders 6 and 7; the left stick
// and the d-pad (which wins on its axis) as the two axes. Any other pad in its own numbering.
Module.sbPadButtons = {0: 0, 1: 1, 2: 2, 9: 2, 3: 3, 4: 6, 5: 7};
Module.sbPad = null;  // port 0: {index, id, buttons: the game's buttons held, axes}
Module.sbPadState = function(pad) {
  const pressed = (i) => !!(pad.buttons[i] && pad.buttons[i].pressed);
  const buttons = [];
  const axes = [0, 0];
  const axis = (a) => Math.max(-1, Math.min(1, pad.axes[a] || 0));
  if (pad.mapping === 'standard') {
    for (const i in Module.sbPadButtons) {
      const b = Module.sbPadButtons[i];
      buttons[b] = buttons[b] || pressed(+i);
    }
    const dx = (pressed(15) ? 1 : 0) - (pressed(14) ? 1 : 0);
    const dy = (pressed(13) ? 1 : 0) - (pressed(12) ? 1 : 0);
    axes[0] = dx !== 0 ? dx : axis(0);
    axes[1] = dy !== 0 ? dy : axis(1);
  } else {
    for (let i = 0; i < Math.min(32, pad.buttons.length); ++i) buttons[i] = pressed(i);
    axes[0] = axis(0);
    axes[1] = axis(1);
  }
  return {buttons: buttons, axes: axes};
};
Module.sbPollGamepad = function() {
  const pads = Array.from((navigator.getGamepads && navigator.getGamepads()) || []);
  const last = Module.sbPad;
  let pad = last && pads.find((p) => p && p.connected && p.index === last.index && p.id === last.id);
  if (last && !pad) {
    // Pulled out: nothing stays held, no press is left over.
    Module.sbEvents.push([7, 0, 0]);
    Module.sbPad = null;
  }
  if (!pad) {
    pad = pads.find((p) => p && p.connected);
    if (!pad) return;
    // A new port 0: its axes as they stand; buttons already held count from their next press.
    const now = Module.sbPadState(pad);
    Module.sbPad = {index: pad.index, id: pad.id, buttons: now.buttons, axes: [0, 0]};
  }
  const held = Module.sbPad;
  const now = Module.sbPadState(pad);
  now.buttons.forEach((down, b) => {
    if (!!held.buttons[b] !== !!down) Module.sbEvents.push([4, b, down ? 1 : 0]);
    held.buttons[b] = down;
  });
  for (let a = 0; a < 2; ++a) {
    if (now.axes[a] !== held.axes[a]) Module.sbEvents.push([5, a, Math.round(now.axes[a] * 1e6)]);
    held.axes[a] = now.axes[a];
  }
};

// --- frame pacing: the next animation frame at or after the frame's due time, 60 a second on any
// display; a late frame moves the due times on instead of being made up.

Module.sbDue = 0;
// Whether the animation frame at time t is the game's next frame; if so it is counted and the gamepad
// is read for it.
Module.sbTick = function(t) {
  const period = 1000 / 60;
  if (t + 2 < Module.sbDue) return false;
  Module.sbDue = Math.max(Module.sbDue + period, t + period - 4);
  if (Module.sbFrameTimes.length < 100000) Module.sbFrameTimes.push(t);
  Module.sbPollGamepad();
  Module.sbResumed = performance.now();
  return true;
};
// The end of a frame's work on the game's thread.
Module.sbTickDone = function() {
  if (Module.sbResumed !== undefined && Module.sbWork.length < 100000) {
    Module.sbWork.push(performance.now() - Module.sbResumed);
  }
};

// The main routine as written: each frame's present waits here for its turn.
Module.sbWaitFrame = function() {
  Module.sbTickDone();
  return new Promise((resolve) => {
    const tick = (t) => {
      if (Module.sbTick(t)) resolve();
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
};

// The stepped main routine gets no frames in a hidden tab; the sound is held meanwhile, as the game
// holds its music while its window is inactive.
Module.sbSetStepped = function() {
  document.addEventListener('visibilitychange', () => {
    const a = Module.sbAudio;
    if (!a) return;
    if (document.hidden) a.ctx.suspend();
    else a.ctx.resume();
  });
};

Module.sbWaitVisible = function() {
  return new Promise((resolve) => {
    const done = () => {
      document.removeEventListener('visibilitychange', done);
      resolve();
    };
    document.addEventListener('visibilitychange', done);
    setTimeout(done, 250);
  });
};

// --- audio: the game pushes its mix at the device's rate; a script processor plays it out

Module.sbAudio = null;
Module.sbStartAudio = function() {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const ctx = new Context();
  const node = ctx.createScriptProcessor(1024, 0, 2);
  const size = ctx.sampleRate;  // a second of room
  const a = {ctx: ctx, node: node, left: new Float32Array(size), right: new Float32Array(size),
    read: 0, count: 0, size: size, target: 1024 + Math.round(ctx.sampleRate * 0.05), pushed: 0, peak: 0};
  node.onaudioprocess = (e) => {
    const l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
    for (let i = 0; i < l.length; ++i) {
      if (a.count > 0) {
        l[i] = a.left[a.read];
        r[i] = a.right[a.read];
        a.read = (a.read + 1) % a.size;
        --a.count;
      } else {
        l[i] = r[i] = 0;
      }
    }
  };
  node.connect(ctx.destination);
  ctx.resume();
  Module.sbAudio = a;
};

// --- the saved best scores: IndexedDB mounted at /save, copied in before the game starts and out
// after each change of the game's file

Module.sbScoreFile = '/game/data/hiscore.dat';
Module.sbSaved = '';
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdirTree('/game/data');
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  FS.chdir('/game');
  addRunDependency('saves');
  FS.syncfs(true, function() {
    try {
      const bytes = FS.readFile('/save/hiscore.dat');
      FS.writeFile(Module.sbScoreFile, bytes);
      Module.sbSaved = bytes.join(',');
    } catch (e) {
      // no saved scores yet
    }
    removeRunDependency('saves');
  });
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
});

Module.sbSyncSaves = function() {
  let bytes;
  try {
    bytes = FS.readFile(Module.sbScoreFile);
  } catch (e) {
    return;
  }
  const text = bytes.join(',');
  if (text === Module.sbSaved) return;
  Module.sbSaved = text;
  FS.writeFile('/save/hiscore.dat', bytes);
  Module.sbSyncing = (Module.sbSyncing || 0) + 1;
  FS.syncfs(false, function() {
    --Module.sbSyncing;
  });
};

// --- the music: the two tracks are the largest files, so the page fetches them itself instead of
// preloading them with the effects. The intro, which the splash starts at its first frame, comes behind
// the cover; the play track after the game's first frame, and the title menu (the only screen that can
// start it) waits for it. A failed fetch is tried again: a track is never skipped.

Module.sbMusic = {intro: {file: 'sb_intro.ogg'}, play: {file: 'sb_play.ogg'}};
Module.sbFsUp = new Promise((resolve) => Module.preRun.push(resolve));
Module.sbFetchMusic = function(name) {
  const m = Module.sbMusic[name];
  if (m.promise) return m.promise;
  m.requestedAt = performance.now();
  const get = () => fetch(m.file).then((r) => {
    if (!r.ok) throw new Error(`${m.file}: ${r.status}`);
    return r.arrayBuffer();
  }).catch(() => new Promise((resolve) => setTimeout(resolve, 1000)).then(get));
  m.promise = Promise.all([get(), Module.sbFsUp]).then((got) => {
    FS.writeFile('/game/data/' + m.file, new Uint8Array(got[0]));
    m.ready = true;
    m.readyAt = performance.now();
    Module.sbShowLoading(false);
  });
  return m.promise;
};
// Whether the named track has arrived; if not, the page says it is loading until it has.
Module.sbMusicReady = function(name) {
  const m = Module.sbMusic[name];
  if (m.ready) return true;
  Module.sbFetchMusic(name);
  Module.sbShowLoading(true);
  return false;
};
Module.sbShowLoading = function(on) {
  const note = document.getElementById('loading');
  if (note) note.style.display = on ? 'block' : 'none';
};
Module.sbFetchMusic('intro');

// --- the cover, which gives the page the click that browsers want before they play sound, and the
// closing page. A click before the game's code and the intro have arrived says "Loading" and starts
// the game as soon as they have.

Module.sbStart = function() {
  if (Module.sbStarted) return;
  Module.sbStarted = true;
  Module.sbClickTime = performance.now();
  const button = document.getElementById('play');
  button.textContent = 'Loading\u2026';
  button.disabled = true;
  Module.sbStartAudio();
  Module.sbListen();
  Promise.all([Module.sbRuntimeUp, Module.sbFetchMusic('intro')]).then(() => {
    document.getElementById('cover').style.display = 'none';
    Module.callMain([]);
  });
};
Module.sbRuntimeUp = new Promise((resolve) => {
  Module.onRuntimeInitialized = function() {
    Module.sbReady = true;
    resolve();
  };
});

Module.sbShowEnd = function() {
  if (Module.sbAudio) Module.sbAudio.ctx.close();
  Module.sbShowLoading(false);
  document.getElementById('screen').style.display = 'none';
  document.getElementById('end').style.display = 'flex';
};
