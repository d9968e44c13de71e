// The page's drawing, shared by the game's page and the bench page: the 640 x 480 picture as a WebGL
// texture, letterboxed to the whole canvas at the device's pixels.
'use strict';

Module.sbView = {x: 0, y: 0, w: 640, h: 480, dpr: 1};

Module.sbShow = function(bytes, width, height) {
  const canvas = Module.canvas;
  let g = Module.sbGL;
  if (!g) {
    const gl = canvas.getContext('webgl', {alpha: false, antialias: false, preserveDrawingBuffer: true});
    const shader = (type, text) => {
      const s = gl.createShader(type);
      gl.shaderSource(s, text);
      gl.compileShader(s);
      return s;
    };
    const program = gl.createProgram();
    gl.attachShader(program, shader(gl.VERTEX_SHADER,
      'attribute vec2 p; varying vec2 uv; void main() { uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);' +
      ' gl_Position = vec4(p, 0.0, 1.0); }'));
    // The frame buffer holds 0xAARRGGBB words: in memory B, G, R, A.
    gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
      'precision mediump float; varying vec2 uv; uniform sampler2D t;' +
      ' void main() { gl_FragColor = vec4(texture2D(t, uv).bgr, 1.0); }'));
    gl.linkProgram(program);
    gl.useProgram(program);
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const p = gl.getAttribLocation(program, 'p');
    gl.enableVertexAttribArray(p);
    gl.vertexAttribPointer(p, 2, gl.FLOAT, false, 0, 0);
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    g = Module.sbGL = gl;
  }
  Module.sbFit(width, height);
  const v = Module.sbView;
  g.viewport(0, 0, canvas.width, canvas.height);
  g.clearColor(0, 0, 0, 1);
  g.clear(g.COLOR_BUFFER_BIT);
  g.viewport(v.x, canvas.height - v.y - v.h, v.w, v.h);
  g.texSubImage2D(g.TEXTURE_2D, 0, 0, 0, width, height, g.RGBA, g.UNSIGNED_BYTE, bytes);
  g.drawArrays(g.TRIANGLE_STRIP, 0, 4);
};

// Follows the page's size and the device pixel ratio; the picture keeps its 4:3 shape, centred.
Module.sbFit = function(width, height) {
  const canvas = Module.canvas;
  const dpr = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
  const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
  if (canvas.width !== w) canvas.width = w;
  if (canvas.height !== h) canvas.height = h;
  const scale = Math.min(w / width, h / height);
  const vw = Math.round(width * scale), vh = Math.round(height * scale);
  Module.sbView = {x: Math.floor((w - vw) / 2), y: Math.floor((h - vh) / 2), w: vw, h: vh, dpr: dpr};
};
