// The page's half of the browser backend: input events queued for the game (keys, mouse, fingers, the
// touch pads, a gamepad), frame pacing, Web Audio, the saved best scores, loading with its progress, the
// music, the cover, the offline copy and the closing page (the drawing is in web_draw.js).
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

// Whether a key press belongs to the browser rather than the game: reload, full screen and its tools,
// Tab, and its shortcuts held with Ctrl or Meta (reload, zoom, find, the address bar). The modifiers on
// their own, Space and Escape stay the game's even then (left Ctrl turns the cursor).
Module.sbBrowserKey = function(e) {
  if (e.code === 'F5' || e.code === 'F11' || e.code === 'F12' || e.code === 'Tab') return true;
  const own = {ControlLeft: 1, ControlRight: 1, AltLeft: 1, AltRight: 1, ShiftLeft: 1, ShiftRight: 1,
    MetaLeft: 1, MetaRight: 1, Space: 1, Escape: 1};
  return (e.ctrlKey || e.metaKey) && !own[e.code];
};

// A tap: a finger that comes up within this time and this distance (CSS pixels) of where it came down.
Module.sbTapMs = 500;
Module.sbTapSlop = 10;

Module.sbListen = function() {
  const queue = (kind, a, b) => Module.sbEvents.push([kind, a, b]);
  const onKey = (down) => (e) => {
    const code = Module.sbKeyCodes[e.code];
    if (code === undefined) return;
    Module.sbWakeAudio();
    if (Module.sbBrowserKey(e)) {
      // Its release still reaches the game, so a key pressed before Ctrl never stays down.
      if (!down) queue(1, code, 0);
      return;
    }
    e.preventDefault();
    if (!e.repeat) queue(1, code, down ? 1 : 0);
  };
  window.addEventListener('keydown', onKey(true));
  window.addEventListener('keyup', onKey(false));

  // The game's mouse buttons (1 left, 2 right, 3 middle) can be held by the mouse, the pads and a tap at
  // once; the game sees a button go down when the first holder takes it and up when the last lets go.
  const holders = {1: 0, 2: 0, 3: 0};
  const press = (b) => {
    if (holders[b]++ === 0) queue(2, b, 1);
  };
  const release = (b) => {
    if (holders[b] > 0 && --holders[b] === 0) queue(2, b, 0);
  };

  // Where a point of the page falls in the picture, kept inside it.
  const place = (e) => {
    const v = Module.sbView;
    const r = Module.canvas.getBoundingClientRect();
    const x = ((e.clientX - r.left) * v.dpr - v.x) * 640 / v.w;
    const y = ((e.clientY - r.top) * v.dpr - v.y) * 480 / v.h;
    return [Math.min(639, Math.max(0, Math.floor(x))), Math.min(479, Math.max(0, Math.floor(y)))];
  };
  const moveTo = (e) => {
    const p = place(e);
    queue(3, p[0], p[1]);
  };
  const onPicture = (e) => e.target === Module.canvas;

  // A mouse or a pen: the pointer follows it, and its buttons are the game's. A button pressed while
  // another is held comes as a move, so each event's held buttons are compared with the last ones; a
  // press counts over the picture only, a release anywhere.
  const mouseBits = {1: 1, 2: 2, 4: 3};  // the event's bit: the game's button
  let mouseHeld = 0;
  const mouseButtons = (e) => {
    for (const bit of [1, 2, 4]) {
      const b = mouseBits[bit];
      if ((e.buttons & bit) && !(mouseHeld & bit) && onPicture(e)) {
        mouseHeld |= bit;
        press(b);
      } else if (!(e.buttons & bit) && (mouseHeld & bit)) {
        mouseHeld &= ~bit;
        release(b);
      }
    }
  };

  // A finger on the picture: the pointer goes to where it comes down and follows it. A tap is a left
  // click where it lands; a touch that moved further or stayed longer than a tap was a drag (or a finger
  // resting to aim) and clicks nothing, so moving the cursor in "Saltburst!", where the left button turns
  // it, never turns it, and the click comes only once the finger is up, when it is sure to be a tap.
  // Further fingers on the picture are not the pointer's.
  let finger = null;
  const fingerDown = (e) => {
    // The first finger of a new touch takes over even if the last one's end was never reported.
    if ((finger && !e.isPrimary) || !onPicture(e)) return;
    finger = {id: e.pointerId, x: e.clientX, y: e.clientY, t: e.timeStamp, moved: false};
    moveTo(e);
  };
  const fingerMove = (e) => {
    if (!finger || e.pointerId !== finger.id) return;
    if (Math.hypot(e.clientX - finger.x, e.clientY - finger.y) > Module.sbTapSlop) finger.moved = true;
    moveTo(e);
  };
  const fingerUp = (e, lifted) => {
    if (!finger || e.pointerId !== finger.id) return;
    const tap = lifted && !finger.moved && e.timeStamp - finger.t <= Module.sbTapMs &&
      Math.hypot(e.clientX - finger.x, e.clientY - finger.y) <= Module.sbTapSlop;
    finger = null;
    if (tap) {
      press(1);
      release(1);
    }
  };

  const isMouse = (e) => e.pointerType === 'mouse' || e.pointerType === 'pen';
  window.addEventListener('pointerdown', (e) => {
    Module.sbWakeAudio();
    if (e.pointerType === 'touch' && !Module.sbEnded) Module.sbPads = true;
    if (!onPicture(e)) return;
    e.preventDefault();
    if (isMouse(e)) {
      moveTo(e);
      mouseButtons(e);
    } else {
      fingerDown(e);
    }
  });
  window.addEventListener('pointermove', (e) => {
    if (isMouse(e)) {
      moveTo(e);
      mouseButtons(e);
    } else {
      fingerMove(e);
    }
  });
  window.addEventListener('pointerup', (e) => {
    if (isMouse(e)) mouseButtons(e);
    else fingerUp(e, true);
  });
  window.addEventListener('pointercancel', (e) => {
    if (isMouse(e)) mouseButtons(e);
    else fingerUp(e, false);
  });

  // The pads: held while any finger (or the mouse) is on them, as a held mouse button or key is held.
  // "Turn left" and "turn right" are the left and right buttons, the pause button is Space.
  const pads = [];
  const pad = (id, down, up) => {
    const e = document.getElementById(id);
    if (!e) return;
    const on = new Set();
    const letGo = (ev) => {
      if (!on.delete(ev.pointerId) || on.size > 0) return;
      e.classList.remove('held');
      up();
    };
    e.addEventListener('pointerdown', (ev) => {
      ev.preventDefault();
      e.setPointerCapture(ev.pointerId);
      if (on.size === 0) {
        e.classList.add('held');
        down();
      }
      on.add(ev.pointerId);
    });
    e.addEventListener('pointerup', letGo);
    e.addEventListener('pointercancel', letGo);
    e.addEventListener('lostpointercapture', letGo);
    pads.push({on: on, letGo: letGo});
  };
  pad('pad-left', () => press(1), () => release(1));
  pad('pad-right', () => press(2), () => release(2));
  pad('pad-pause', () => queue(1, 32, 1), () => queue(1, 32, 0));

  // What is held when the page loses the focus is let go, so that it does not stay down for the game.
  window.addEventListener('blur', () => {
    for (const p of pads) for (const id of Array.from(p.on)) p.letGo({pointerId: id});
    for (const code of Object.values(Module.sbKeyCodes)) queue(1, code, 0);
    for (const b of [1, 2, 3]) {
      holders[b] = 0;
      queue(2, b, 0);
    }
    mouseHeld = 0;
    finger = null;
  });
  document.addEventListener('contextmenu', (e) => e.preventDefault());
};

// Touch pads on a device whose pointer is a finger: from the start, or from its first touch.
Module.sbTouchScreen = function() {
  return (navigator.maxTouchPoints || 0) > 0 ||
    !!(window.matchMedia && window.matchMedia('(any-pointer: coarse)').matches);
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
// is read for it. A page that cannot show the game runs no frames.
Module.sbTick = function(t) {
  const period = 1000 / 60;
  if (Module.sbHalted || t + 2 < Module.sbDue) return false;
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
    if (document.hidden) a.ctx.suspend().catch(() => {});
    else a.ctx.resume().catch(() => {});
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

// A page hidden (another tab or app, the screen off) may be frozen or thrown away without another frame,
// and one closed gets none: the game keeps its best scores at once, as its orderly end keeps them.
Module.sbPageHidden = function() {
  if (Module.sbMainCalled && !Module.sbEnded && Module._sb_page_hidden) Module._sb_page_hidden();
};
document.addEventListener('visibilitychange', () => {
  if (document.hidden) Module.sbPageHidden();
});
window.addEventListener('pagehide', Module.sbPageHidden);

// --- audio: the game pushes its mix at the device's rate. An AudioWorklet plays it out where the
// browser has one (it needs a secure page); a ScriptProcessorNode otherwise.

// The worklet's side: chunks posted by the page, played in order; every few blocks it says how many
// frames it has played, from which the page knows how much is still queued.
Module.sbWorkletCode = `
class SaltburstOut extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.at = 0;
    this.played = 0;
    this.blocks = 0;
    this.port.onmessage = (e) => this.chunks.push(e.data);
  }
  process(inputs, outputs) {
    const l = outputs[0][0], r = outputs[0][1] || outputs[0][0];
    let i = 0;
    while (i < l.length && this.chunks.length > 0) {
      const c = this.chunks[0];
      const n = Math.min(l.length - i, c.left.length - this.at);
      l.set(c.left.subarray(this.at, this.at + n), i);
      r.set(c.right.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      if (this.at === c.left.length) {
        this.chunks.shift();
        this.at = 0;
      }
    }
    l.fill(0, i);
    r.fill(0, i);
    this.played += i;
    if (++this.blocks % 4 === 0) this.port.postMessage(this.played);
    return true;
  }
}
registerProcessor('saltburst-out', SaltburstOut);
`;

Module.sbAudio = null;
Module.sbStartAudio = function() {
  const Context = window.AudioContext || window.webkitAudioContext;
  const ctx = Module.sbAudioContext || (Context ? new Context() : null);
  if (!ctx) return;
  const a = {ctx: ctx, pushed: 0, peak: 0, target: 0, kind: '', queued: () => 0, push: () => {}};
  Module.sbAudio = a;
  if (ctx.audioWorklet && window.AudioWorkletNode && window.Blob && window.URL) {
    Module.sbStartWorklet(a).catch(() => Module.sbStartScriptProcessor(a));
  } else {
    Module.sbStartScriptProcessor(a);
  }
  ctx.resume().catch(() => {});
};
// A phone may stop the sound for a call or another app; it is taken up again once the page is seen
// again, or at the player's next touch or key.
Module.sbWakeAudio = function() {
  const a = Module.sbAudio;
  if (a && a.ctx.state !== 'running' && a.ctx.state !== 'closed' && !document.hidden) {
    a.ctx.resume().catch(() => {});
  }
};
document.addEventListener('visibilitychange', () => {
  if (!document.hidden) Module.sbWakeAudio();
});

Module.sbStartWorklet = function(a) {
  const url = URL.createObjectURL(new Blob([Module.sbWorkletCode], {type: 'text/javascript'}));
  const ctx = a.ctx;
  // The page posts the game's mix as it comes; until the worklet is running it waits here.
  const waiting = [];
  let node = null;
  a.kind = 'worklet';
  a.played = 0;
  // Queued: 50 ms beyond the worklet's word on what it has played, which comes every 512 frames.
  a.target = 512 + Math.round(ctx.sampleRate * 0.05);
  a.queued = () => Math.max(0, a.pushed - a.played);
  a.push = (left, right) => {
    const chunk = {left: left, right: right};
    if (node) node.port.postMessage(chunk, [left.buffer, right.buffer]);
    else waiting.push(chunk);
  };
  return ctx.audioWorklet.addModule(url).then(() => {
    URL.revokeObjectURL(url);
    if (ctx.state === 'closed') return;
    node = new AudioWorkletNode(ctx, 'saltburst-out',
      {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
    node.port.onmessage = (e) => {
      a.played = e.data;
    };
    for (const c of waiting.splice(0)) node.port.postMessage(c, [c.left.buffer, c.right.buffer]);
    node.connect(ctx.destination);
  });
};

Module.sbStartScriptProcessor = function(a) {
  const ctx = a.ctx;
  const node = ctx.createScriptProcessor(1024, 0, 2);
  const size = ctx.sampleRate;  // a second of room
  const left = new Float32Array(size), right = new Float32Array(size);
  let read = 0, count = 0;
  a.kind = 'script-processor';
  // Queued: 50 ms beyond the 1024 frames the node takes at a time.
  a.target = 1024 + Math.round(ctx.sampleRate * 0.05);
  a.queued = () => count;
  a.push = (l, r) => {
    for (let i = 0; i < l.length && count < size; ++i) {
      const at = (read + count) % size;
      left[at] = l[i];
      right[at] = r[i];
      ++count;
    }
  };
  node.onaudioprocess = (e) => {
    const l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1);
    for (let i = 0; i < l.length; ++i) {
      if (count > 0) {
        l[i] = left[read];
        r[i] = right[read];
        read = (read + 1) % size;
        --count;
      } else {
        l[i] = r[i] = 0;
      }
    }
  };
  node.connect(ctx.destination);
};

// --- the saved best scores: the game's file is copied in from the browser's storage before the game
// starts, and out at once after each change. The storage is written synchronously, so a page closed
// right after a change keeps it. Scores an earlier version of the page kept in IndexedDB are taken up
// when the storage has none.

Module.sbScoreFile = '/game/data/hiscore.dat';
Module.sbScoreKey = 'saltburst/hiscore.dat';
Module.sbSaved = '';
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdirTree('/game/data');
  FS.chdir('/game');
  let kept = null;
  try {
    kept = localStorage.getItem(Module.sbScoreKey);
  } catch (e) {
    // no storage for this page: the scores last as long as the page
  }
  if (kept !== null) {
    const bytes = Uint8Array.from(kept.split(',').filter((s) => s !== '').map(Number));
    FS.writeFile(Module.sbScoreFile, bytes);
    Module.sbSaved = kept;
  } else {
    addRunDependency('saves');
    Module.sbReadOldSaves((bytes) => {
      // Written to the storage at the game's first frame, like any change.
      if (bytes) FS.writeFile(Module.sbScoreFile, bytes);
      removeRunDependency('saves');
    });
  }
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
});

// The file as the earlier page kept it: IndexedDB database "/save", store FILE_DATA, key
// "/save/hiscore.dat", the bytes in "contents". Nothing is created where there is none.
Module.sbReadOldSaves = function(done) {
  let finished = false;
  const finish = (bytes) => {
    if (finished) return;
    finished = true;
    done(bytes);
  };
  try {
    const open = indexedDB.open('/save');
    open.onupgradeneeded = () => open.transaction.abort();
    open.onerror = (e) => {
      e.preventDefault();
      finish(null);
    };
    open.onblocked = () => finish(null);
    open.onsuccess = () => {
      const db = open.result;
      try {
        const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/save/hiscore.dat');
        get.onsuccess = () => {
          const entry = get.result;
          db.close();
          finish(entry && entry.contents ? new Uint8Array(entry.contents) : null);
        };
        get.onerror = (e) => {
          e.preventDefault();
          db.close();
          finish(null);
        };
      } catch (e) {
        db.close();
        finish(null);
      }
    };
  } catch (e) {
    finish(null);
  }
};

Module.sbSyncSaves = function() {
  let bytes;
  try {
    bytes = FS.readFile(Module.sbScoreFile);
  } catch (e) {
    return;
  }
  const text = bytes.join(',');
  if (text === Module.sbSaved) return;
  try {
    localStorage.setItem(Module.sbScoreKey, text);
    Module.sbSaved = text;
  } catch (e) {
    // full or refused: tried again at the next change
  }
};

// --- the recorded games: the game keeps them in /game/data/replays, which lives in IndexedDB
// (database "saltburst-replays", one entry a file, its bytes under its name): read in before the game
// starts, and mirrored each time the game keeps a recording (and removes older ones).

Module.sbReplayFolder = '/game/data/replays';
Module.sbReplaysKept = {};  // name: size of what the storage holds
Module.sbReplayStore = function(mode, work, done) {
  try {
    const open = indexedDB.open('saltburst-replays', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onerror = (e) => {
      e.preventDefault();
      done(false);
    };
    open.onblocked = () => done(false);
    open.onsuccess = () => {
      const db = open.result;
      const t = db.transaction('files', mode);
      work(t.objectStore('files'));
      t.oncomplete = () => {
        db.close();
        done(true);
      };
      t.onerror = t.onabort = (e) => {
        if (e && e.preventDefault) e.preventDefault();
        db.close();
        done(false);
      };
    };
  } catch (e) {
    done(false);
  }
};
Module.preRun.push(function() {
  FS.mkdirTree(Module.sbReplayFolder);
  addRunDependency('replays');
  let files = [];
  Module.sbReplayStore('readonly', (store) => {
    const all = store.openCursor();
    all.onsuccess = () => {
      const c = all.result;
      if (!c) return;
      if (typeof c.key === 'string' && /^[0-9A-Za-z._-]+$/.test(c.key) && c.value instanceof Uint8Array) {
        files.push([c.key, c.value]);
      }
      c.continue();
    };
  }, () => {
    for (const f of files) {  // (no destructuring here: the build's minifier drops it)
      FS.writeFile(Module.sbReplayFolder + '/' + f[0], f[1]);
      Module.sbReplaysKept[f[0]] = f[1].length;
    }
    removeRunDependency('replays');
  });
});
Module.sbReplayNames = function() {
  try {
    return FS.readdir(Module.sbReplayFolder).filter((n) => n !== '.' && n !== '..');
  } catch (e) {
    return [];
  }
};
Module.sbKeepReplays = function() {
  const here = {};
  for (const name of Module.sbReplayNames()) here[name] = FS.stat(Module.sbReplayFolder + '/' + name).size;
  const kept = Module.sbReplaysKept;
  Module.sbReplaysKept = here;
  Module.sbKeepingReplays = (Module.sbKeepingReplays || 0) + 1;
  Module.sbReplayStore('readwrite', (store) => {
    for (const name of Object.keys(here)) {
      if (kept[name] !== here[name]) store.put(FS.readFile(Module.sbReplayFolder + '/' + name), name);
    }
    for (const name of Object.keys(kept)) {
      if (!(name in here)) store.delete(name);
    }
  }, () => --Module.sbKeepingReplays);
};

// The closing page's list of kept games, each to watch or to download, and a replay file opened or
// dropped there to watch.
Module.sbMiniGames = ['Saltburst!', 'Dizzyburst!', 'Bladeburst!'];
Module.sbListReplays = function() {
  const list = document.getElementById('replays');
  if (!list) return;
  list.textContent = '';
  let kept = [];
  try {
    kept = JSON.parse(Module.ccall('sb_replays', 'string', [], []));
  } catch (e) {
    kept = [];
  }
  for (const r of kept) {
    const row = document.createElement('div');
    row.className = 'replay';
    const seconds = Math.round(r.frames / 60);
    const when = new Date(r.date * 1000);
    const what = document.createElement('span');
    what.textContent = `${Module.sbMiniGames[r.mini]} ${r.score} \u00b7 ${Math.floor(seconds / 60)}:` +
      `${String(seconds % 60).padStart(2, '0')} \u00b7 ${when.toLocaleString()}`;
    const watch = document.createElement('button');
    watch.type = 'button';
    watch.textContent = 'Watch';
    watch.addEventListener('click', () => Module.sbWatch(Module.sbReplayFolder + '/' + r.name));
    const download = document.createElement('button');
    download.type = 'button';
    download.textContent = 'Download';
    download.addEventListener('click', () => Module.sbDownload(Module.sbReplayFolder + '/' + r.name, r.name));
    row.append(what, watch, download);
    list.append(row);
  }
  list.style.display = kept.length ? 'flex' : 'none';
};
Module.sbDownload = function(file, name) {
  const url = URL.createObjectURL(new Blob([FS.readFile(file)], {type: 'application/octet-stream'}));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
};
Module.sbReplayNote = function(text) {
  const note = document.getElementById('replay-note');
  if (note) note.textContent = text;
};
// Plays a recording on the canvas with its sound (the click that asked for it lets the sound start);
// the closing page comes back at its end.
Module.sbWatch = function(file) {
  if (Module.sbWatching) return;
  Module.sbWatching = true;
  Module.sbReplayNote('');
  Module.sbAudioContext = null;
  Module.sbStartAudio();
  // The recording's music must be here, or it would play silent where it played.
  Promise.all([Module.sbFetchMusic('intro'), Module.sbFetchMusic('play')]).then(() => {
    document.getElementById('end').style.display = 'none';
    document.getElementById('screen').style.display = 'block';
    Module.sbEnded = false;
    const why = Module.ccall('sb_watch', 'string', ['string'], [file]);
    if (why) {
      Module.sbShowEnd();
      Module.sbReplayNote(`This replay cannot be played: ${why}.`);
    }
  });
};
Module.sbWatchFile = function(f) {
  if (!f) return;
  // A file larger than any recording is refused before the page reads it into memory.
  if (f.size > Module.ccall('sb_replay_largest', 'number', [], [])) {
    Module.sbReplayNote(`This replay cannot be played: too large to be a replay (${f.size} bytes).`);
    return;
  }
  f.arrayBuffer().then((bytes) => {
    FS.writeFile('/tmp/watched.sbr', new Uint8Array(bytes));
    Module.sbWatch('/tmp/watched.sbr');
  }, () => Module.sbReplayNote('This replay cannot be played: cannot be read.'));
};
Module.sbOnEndPage = function() {
  return getComputedStyle(document.getElementById('end')).display !== 'none';
};
window.addEventListener('dragover', (e) => {
  if (Module.sbOnEndPage()) e.preventDefault();
});
window.addEventListener('drop', (e) => {
  if (!Module.sbOnEndPage()) return;
  e.preventDefault();
  Module.sbWatchFile(e.dataTransfer && e.dataTransfer.files[0]);
});
Module.sbHookPicker = function() {
  const pick = document.getElementById('replay-file');
  if (pick) pick.addEventListener('change', () => Module.sbWatchFile(pick.files[0]));
};
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', Module.sbHookPicker);
else Module.sbHookPicker();

// --- loading: the code and the effects come with index.js; the page fetches the code itself to count
// its bytes. What the cover waits for (the code, the effects, the intro) is shown received of its total.

Module.sbReceived = {};
// Counts a response's bytes as they arrive, on a copy of its body, so that the response itself goes on
// as it came (the code compiled while it streams in, and kept compiled by the browser under its address).
Module.sbCount = function(response, file) {
  const copy = response.clone();
  if (!copy.body) return;
  const reader = copy.body.getReader();
  let got = 0;
  const next = () => reader.read().then((r) => {
    if (r.done) return;
    got += r.value.byteLength;
    Module.sbReceived[file] = got;
    Module.sbShowProgress();
    next();
  }, () => {});
  next();
};
Module.sbShowProgress = function() {
  const bar = document.getElementById('progress'), words = document.getElementById('received');
  if (!bar || !words) return;
  const downloads = Module.dataFileDownloads || {};
  for (const url in downloads) Module.sbReceived['index.data'] = downloads[url].loaded;
  let total = 0, got = 0;
  for (const file in Module.sbSizes) {
    total += Module.sbSizes[file];
    got += Math.min(Module.sbSizes[file], Module.sbReceived[file] || 0);
  }
  const done = total === 0 || (Module.sbReady && Module.sbMusic.intro.ready);
  bar.style.visibility = words.style.visibility = done ? 'hidden' : 'visible';
  if (done) return;
  const mb = (n) => (n / 1e6).toFixed(1);
  bar.firstElementChild.style.width = `${(100 * got / total).toFixed(1)}%`;
  words.textContent = `${mb(got)} of ${mb(total)} MB`;
};
Module.setStatus = Module.sbShowProgress;  // the effects' package reports its progress through it
Module.sbReceived['index.js'] = Module.sbSizes['index.js'] || 0;

Module.instantiateWasm = function(imports, receive) {
  const file = 'index.wasm';
  fetch(Module.locateFile(file, ''), {credentials: 'same-origin'}).then((r) => {
    if (!r.ok) throw new Error(`${file}: ${r.status} ${r.statusText}`);
    Module.sbCount(r, file);
    if (WebAssembly.instantiateStreaming && /wasm/.test(r.headers.get('Content-Type') || '')) {
      return WebAssembly.instantiateStreaming(r, imports);
    }
    return r.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports));
  }).then((got) => receive(got.instance, got.module), (e) => {
    Module.sbStop(`Saltburst could not load its code (${e.message || e}). Check the connection and ` +
      'reload the page.');
  });
  return {};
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
  const get = () => fetch(Module.locateFile(m.file, '')).then((r) => {
    if (!r.ok) throw new Error(`${m.file}: ${r.status}`);
    Module.sbCount(r, m.file);
    return r.arrayBuffer();
  }).catch(() => new Promise((resolve) => setTimeout(resolve, 1000)).then(get));
  m.promise = Promise.all([get(), Module.sbFsUp]).then((got) => {
    FS.writeFile('/game/data/' + m.file, new Uint8Array(got[0]));
    m.ready = true;
    m.readyAt = performance.now();
    Module.sbShowLoading(false);
    Module.sbShowProgress();
    Module.sbOfflineCopy();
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
// --- the pictures' copies at 2 or 4 times their size, for a canvas of more device pixels: fetched after
// the game's first frame (the game starts at once with the pictures its code carries), put where the game
// reads files, and the game told, which makes its pictures again from them. A failed fetch is tried again.
Module.sbCopies = ['zqlogo', 'sbst_menu', 'sbst_bg1', 'sbst_sf1'];
Module.sbFetchCopies = function() {
  const times = Module.sbCopiesTimes;
  if (!times || Module.sbCopiesPromise) return;
  Module.sbCopiesRequestedAt = performance.now();
  const get = (file) => fetch(Module.locateFile(file, '')).then((r) => {
    if (!r.ok) throw new Error(`${file}: ${r.status}`);
    Module.sbCount(r, file);
    return r.arrayBuffer();
  }).catch(() => new Promise((resolve) => setTimeout(resolve, 2000)).then(() => get(file)));
  const files = Module.sbCopies.map((name) => `graphx/${name}@${times}x.png`);
  Module.sbCopiesPromise = Promise.all(files.map(get)).then((got) => {
    FS.mkdirTree('/game/graphx');
    files.forEach((file, i) => FS.writeFile('/game/' + file, new Uint8Array(got[i])));
    Module.sbCopiesFetchedAt = performance.now();
    Module._sb_copies_arrived();
    Module.sbCopiesAt = performance.now();
  });
};

Module.sbShowLoading = function(on) {
  const note = document.getElementById('loading');
  if (note) note.style.display = on ? 'block' : 'none';
};
Module.sbFetchMusic('intro');

// --- the offline copy: a service worker keeps every file of this build and serves them without a
// network. It is asked for once the game's own downloads are done (the cover's, and the play track's
// once the game has started), so that it never competes with them.

Module.sbOfflineCopy = function() {
  if (Module.sbOfflineAsked || !Module.sbBuild || !navigator.serviceWorker) return;
  if (!Module.sbReady || !Module.sbMusic.intro.ready) return;
  if (Module.sbStarted && !Module.sbMusic.play.ready) return;
  Module.sbOfflineAsked = true;
  // Without it the game plays as before, only not offline.
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
};

// --- the cover, which gives the page the click that browsers want before they play sound, and the
// closing page. A click before the game's code and the intro have arrived (even before this code has:
// the page remembers it) says "Loading" and starts the game as soon as they have.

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
    if (Module.sbHalted) return;
    document.getElementById('cover').style.display = 'none';
    if (Module.sbTouchScreen()) Module.sbPads = true;
    Module.sbMainCalled = true;
    Module.callMain([]);
  });
};
Module.sbRuntimeUp = new Promise((resolve) => {
  Module.onRuntimeInitialized = function() {
    Module.sbReady = true;
    Module.sbShowProgress();
    Module.sbOfflineCopy();
    resolve();
  };
});
Module.sbShowProgress();
if (Module.sbWanted) Module.sbStart();

Module.sbShowEnd = function() {
  Module.sbEnded = true;
  if (Module.sbAudio && Module.sbAudio.ctx.state !== 'closed') Module.sbAudio.ctx.close();
  Module.sbShowLoading(false);
  Module.sbPads = false;
  Module.sbPlacePads(0, 0, false);
  document.getElementById('screen').style.display = 'none';
  document.getElementById('end').style.display = 'flex';
  Module.sbListReplays();
  if (Module.sbWatching) {
    // Back from watching: how the recording played, as the desktop's verifier would say it.
    Module.sbWatching = false;
    Module.sbWatched = Module.ccall('sb_watched', 'string', [], []);
    const ok = /^ok (\d+) (\d+)$/.exec(Module.sbWatched);
    if (ok) Module.sbReplayNote(`Played to its end as recorded: score ${ok[1]}.`);
    else if (Module.sbWatched) Module.sbReplayNote(`This replay did not play as recorded: ${Module.sbWatched}.`);
  }
};

// The game cannot go on here: the page says why in words and runs no more frames.
Module.sbStop = function(why) {
  Module.sbHalted = true;
  if (Module.sbAudio && Module.sbAudio.ctx.state !== 'closed') Module.sbAudio.ctx.close();
  Module.sbShowLoading(false);
  Module.sbPads = false;
  Module.sbPlacePads(0, 0, false);
  document.getElementById('cover').style.display = 'none';
  document.getElementById('stop-why').textContent = why;
  document.getElementById('stop').style.display = 'flex';
};
