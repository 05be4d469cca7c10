// The page around the game: one copy per browser profile, the loading bar, and the hooks the
// browser test reads (window.pellavo).
(function () {
  'use strict';
  var statusText = document.getElementById('status');
  var bar = document.querySelector('#bar div');
  var loading = document.getElementById('loading');
  var canvas = document.getElementById('canvas');

  var page = {
    ready: false,       // the first frame is on screen
    started: 0,         // performance.now() when the game's code began to load
    firstFrameMs: null, // from the start of the page to the first frame
    frames: [],         // cost of each frame drawn, ms (the last 2000)
    framesDrawn: 0,
    refused: null,      // why this tab does not run the game
    query: function (request) { return Module.pellavoQuery(request); },
    saves: function () { return Object.assign({}, Module.pellavoSaves); },
    // A point of the 1920x1080 reference screen to page pixels: the same letterbox the game
    // draws with, centred in the canvas.
    toPage: function (x, y) {
      var r = canvas.getBoundingClientRect();
      var scale = Math.min(r.width / 1920, r.height / 1080);
      return { x: r.left + (r.width - 1920 * scale) / 2 + x * scale,
               y: r.top + (r.height - 1080 * scale) / 2 + y * scale };
    },
  };
  window.pellavo = page;

  function show(text, fraction) {
    statusText.textContent = text;
    if (fraction !== undefined) bar.style.width = Math.round(100 * Math.max(0, Math.min(1, fraction))) + '%';
  }

  function refuse(text) {
    page.refused = text;
    bar.parentNode.style.display = 'none';
    show(text);
  }

  // A WebGL that draws on the CPU (a browser without a GPU) costs far more a frame than the
  // game's own software renderer, which then draws into a plain 2D canvas instead.
  function webglDrawsOnCpu() {
    try {
      var gl = document.createElement('canvas').getContext('webgl');
      if (!gl) return true;
      var info = gl.getExtension('WEBGL_debug_renderer_info');
      var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
      var lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return /swiftshader|llvmpipe|softpipe|software/i.test(name);
    } catch (e) {
      return false;
    }
  }

  function start() {
    page.started = performance.now();
    // ?seed=N makes the deals repeatable, as --seed does (the browser test uses it), and
    // ?renderer=NAME chooses the renderer as --renderer does. Nothing else reaches the command line.
    var args = [];
    var params = new URLSearchParams(location.search);
    var seed = params.get('seed');
    if (seed !== null && /^[0-9]{1,19}$/.test(seed)) args.push('--seed', seed);
    var renderer = params.get('renderer');
    if (renderer !== null && /^[a-z0-9_]{1,32}$/.test(renderer)) args.push('--renderer', renderer);
    else if (webglDrawsOnCpu()) args.push('--renderer', 'software');
    window.Module = {
      canvas: canvas,
      arguments: args,
      // emscripten reports the packed files' download as "... (done/total)".
      setStatus: function (text) {
        var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (m) show('Loading Pellavo…', Number(m[1]) / Number(m[2]));
        else if (text) show(text);
      },
      monitorRunDependencies: function (left) {
        if (left === 0) show('Starting…', 1);
      },
      pellavoFrame: function (ms) {
        page.framesDrawn++;
        page.frames.push(ms);
        if (page.frames.length > 2000) page.frames.shift();
        if (!page.ready) {
          page.ready = true;
          page.firstFrameMs = performance.now();
          loading.style.display = 'none';
          canvas.focus();
        }
      },
      onAbort: function (what) { refuse('Pellavo stopped: ' + what); },
      print: function (t) { console.log(t); },
      printErr: function (t) { console.warn(t); },
    };
    // A tab being closed or hidden writes out what is waiting.
    var flush = function () { if (Module.pellavoFlushSaves && Module.pellavoSaves) Module.pellavoFlushSaves(); };
    window.addEventListener('pagehide', flush);
    document.addEventListener('visibilitychange', function () { if (document.hidden) flush(); });
    var script = document.createElement('script');
    script.src = 'pellavo.js';
    script.onerror = function () { refuse('Pellavo could not be loaded (pellavo.js).'); };
    document.body.appendChild(script);
  }

  // One copy per browser profile: a second tab says so and does not start, so two copies never
  // write the same saves. The lock goes when the first tab closes; reloading this one then plays.
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request('pellavo-game', { ifAvailable: true }, function (lock) {
      if (!lock) {
        refuse('Pellavo is already open in another tab or window of this browser. ' +
               'Close it there, then reload this page.');
        return undefined;
      }
      start();
      return new Promise(function () {}); // held while the page lives
    });
  } else {
    start();
  }
})();
