// The page's drawing, shared by the game's page and the bench page: where the picture sits on the canvas
// (letterboxed at the device's pixels, with room for the touch pads on a touch screen) and how the
// software rasterizer's picture gets there (a WebGL texture, else the canvas's 2D context, else words
// saying why it cannot). The game draws its picture at those device pixels (or with WebGL 2 itself).
'use strict';

Module.sbView = {x: 0, y: 0, w: 640, h: 480, dpr: 1};  // the picture on the canvas, in device pixels
Module.sbPads = false;  // whether the touch pads are shown, and take their room beside or below it
Module.sbPadColumn = 104;  // CSS pixels kept free on each side in landscape, for a pad column
Module.sbPadBand = 128;    // CSS pixels kept free below the picture in portrait, for the pads' row
Module.sbPresenter = null;

Module.sbShow = function(bytes, width, height) {
  if (Module.sbHalted) return;
  if (!Module.sbPresenter) {
    Module.sbPresenter = Module.sbMakePresenter(width, height);
    if (!Module.sbPresenter) {
      Module.sbCannotDraw();
      return;
    }
  }
  // A picture of another size (the game measured its drawing at more than one scale before it began).
  Module.sbPresenter.size(width, height);
  Module.sbFit(width, height);
  Module.sbPresenter.draw(bytes, Module.sbView);
};

// WebGL where the browser gives it; otherwise (no WebGL, or a context that cannot compile two small
// shaders) the 2D context of a fresh canvas, since a canvas that gave one kind of context gives no other.
Module.sbMakePresenter = function(width, height) {
  const gl = Module.sbGLPresenter(Module.canvas, width, height);
  if (gl) return gl;
  const fresh = Module.canvas.cloneNode(false);
  Module.canvas.replaceWith(fresh);
  Module.canvas = fresh;
  return Module.sb2DPresenter(fresh, width, height);
};

Module.sbCannotDraw = function() {
  const why = 'Saltburst cannot start here: this browser gives the page no way to draw its picture ' +
    '(neither WebGL nor a 2D canvas). Another browser, or one with hardware acceleration turned on, ' +
    'will play it.';
  if (Module.sbStop) Module.sbStop(why);
  else Module.sbHalted = true;
};

// The picture as a texture, sampled linearly into its place. The frame buffer holds 0xAARRGGBB words:
// in memory B, G, R, A, which the shader swaps. Each frame draws the whole canvas, so its buffer need
// not be kept: the browser may hand it over instead of copying it (a large canvas on a phone's screen).
// The canvas's WebGL 2 context where the game made one (to measure its own GL renderer against this way),
// else WebGL; everything it needs is bound again at each draw, since the game's renderer may have drawn
// on the same context.
Module.sbGLPresenter = function(canvas, width, height) {
  let gl = null;
  const options = {alpha: false, antialias: false, preserveDrawingBuffer: false};
  try {
    gl = canvas.getContext('webgl2', options) || canvas.getContext('webgl', options);
  } catch (e) {
    gl = null;
  }
  if (!gl || gl.isContextLost()) return null;
  const two = typeof WebGL2RenderingContext !== 'undefined' && gl instanceof WebGL2RenderingContext;
  const shader = (type, text) => {
    const s = gl.createShader(type);
    if (!s) return null;
    gl.shaderSource(s, text);
    gl.compileShader(s);
    return gl.getShaderParameter(s, gl.COMPILE_STATUS) ? s : null;
  };
  const vertex = shader(gl.VERTEX_SHADER,
    'attribute vec2 p; varying vec2 uv; void main() { uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);' +
    ' gl_Position = vec4(p, 0.0, 1.0); }');
  const fragment = shader(gl.FRAGMENT_SHADER,
    'precision mediump float; varying vec2 uv; uniform sampler2D t;' +
    ' void main() { gl_FragColor = vec4(texture2D(t, uv).bgr, 1.0); }');
  const program = gl.createProgram();
  if (!vertex || !fragment || !program) return null;
  gl.attachShader(program, vertex);
  gl.attachShader(program, fragment);
  gl.linkProgram(program);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
  gl.useProgram(program);
  const vertices = two ? gl.createVertexArray() : null;
  if (two) gl.bindVertexArray(vertices);
  const corners = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, corners);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
  const p = gl.getAttribLocation(program, 'p');
  const bind = () => {
    if (two) {
      gl.bindVertexArray(vertices);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    }
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.enableVertexAttribArray(p);
    gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);
    gl.disable(gl.BLEND);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
  };
  const texture = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, texture);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
  if (gl.isContextLost()) return null;
  let w = width, h = height;
  // A phone may take the context away while the page is in the background; it is made anew when given back.
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    Module.sbGLLost = true;
  });
  canvas.addEventListener('webglcontextrestored', () => {
    Module.sbPresenter = null;
  });
  return {
    kind: two ? 'webgl2' : 'webgl',
    size: (width2, height2) => {
      if (width2 === w && height2 === h) return;
      w = width2, h = height2;
      bind();
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    },
    draw: (bytes, v) => {
      bind();
      gl.viewport(0, 0, canvas.width, canvas.height);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
      gl.viewport(v.x, canvas.height - v.y - v.h, v.w, v.h);
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, bytes);
      gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
    },
  };
};

// The picture put into a canvas of its own size with its bytes in the order ImageData takes (R, G, B,
// A), then drawn smoothly scaled into its place.
Module.sb2DPresenter = function(canvas, width, height) {
  const ctx = canvas.getContext('2d', {alpha: false});
  const picture = document.createElement('canvas');
  picture.width = width;
  picture.height = height;
  const pictureCtx = picture.getContext('2d');
  if (!ctx || !pictureCtx) return null;
  let image = pictureCtx.createImageData(width, height);
  let out = new Uint32Array(image.data.buffer);
  return {
    kind: '2d',
    size: (w, h) => {
      if (w === picture.width && h === picture.height) return;
      picture.width = w;
      picture.height = h;
      image = pictureCtx.createImageData(w, h);
      out = new Uint32Array(image.data.buffer);
    },
    draw: (bytes, v) => {
      const words = new Uint32Array(bytes.buffer, bytes.byteOffset, picture.width * picture.height);
      for (let i = 0; i < words.length; ++i) {
        const w = words[i];
        out[i] = 0xff000000 | (w & 0xff00) | ((w >>> 16) & 0xff) | ((w & 0xff) << 16);
      }
      pictureCtx.putImageData(image, 0, 0);
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.imageSmoothingEnabled = true;
      ctx.drawImage(picture, v.x, v.y, v.w, v.h);
    },
  };
};

// Follows the page's size and the device pixel ratio; the picture keeps its 4:3 shape. Without pads it
// is centred. With them it leaves a column free on each side in landscape, and in portrait sits at the
// top with a band free below; the pads go there, never over the picture.
Module.sbFit = function(width, height) {
  const canvas = Module.canvas;
  const dpr = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
  const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  const portrait = h > w;
  let scale = Math.min(w / width, h / height);
  if (Module.sbPads && portrait) scale = Math.min(w / width, (h - Module.sbPadBand * dpr) / height);
  else if (Module.sbPads) scale = Math.min(h / height, (w - 2 * Module.sbPadColumn * dpr) / width);
  const vw = Math.max(1, Math.round(width * scale)), vh = Math.max(1, Math.round(height * scale));
  const top = Module.sbPads && portrait ? 0 : Math.floor((h - vh) / 2);
  Module.sbView = {x: Math.floor((w - vw) / 2), y: top, w: vw, h: vh, dpr: dpr};
  Module.sbPlacePads(canvas.clientWidth, canvas.clientHeight, portrait);
};

// The pads in CSS pixels: in landscape "turn left" in the left column and "turn right" in the right one,
// a little below the middle where thumbs rest, and the pause button at the top of the right column; in
// portrait the three in a row across the band below the picture. Each at least 48 pixels across.
Module.sbPlacePads = function(cw, ch, portrait) {
  const left = document.getElementById('pad-left');
  if (!left) return;
  const right = document.getElementById('pad-right'), pause = document.getElementById('pad-pause');
  const v = Module.sbView;
  const key = [Module.sbPads, cw, ch, v.x, v.y, v.w, v.h].join();
  if (key === Module.sbPadsPlaced) return;
  Module.sbPadsPlaced = key;
  const shown = Module.sbPads ? 'block' : 'none';
  for (const e of [left, right, pause]) e.style.display = shown;
  if (!Module.sbPads) return;
  const put = (e, cx, cy, size) => {
    e.style.left = `${Math.round(cx - size / 2)}px`;
    e.style.top = `${Math.round(cy - size / 2)}px`;
    e.style.width = e.style.height = `${Math.round(size)}px`;
  };
  if (portrait) {
    const bandTop = (v.y + v.h) / v.dpr, band = ch - bandTop;
    const size = Math.max(48, Math.min(140, band - 24, cw / 3.6));
    const small = Math.max(48, Math.min(72, size * 0.7));
    const cy = bandTop + band / 2;
    put(left, 16 + size / 2, cy, size);
    put(right, cw - 16 - size / 2, cy, size);
    put(pause, cw / 2, cy, small);
  } else {
    const column = v.x / v.dpr;
    const size = Math.max(48, Math.min(132, column - 20));
    const small = Math.max(48, Math.min(64, size * 0.7));
    const cy = Math.max(24 + small + size / 2, Math.min(ch - 12 - size / 2, ch * 0.6));
    put(left, column / 2, cy, size);
    put(right, cw - column / 2, cy, size);
    put(pause, cw - column / 2, 12 + small / 2, small);
  }
};
