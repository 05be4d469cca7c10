// Runs inside the game's module before main(): the data folder on IndexedDB, the save flush,
// and the hooks the page and the browser test read.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  // main() waits until the saved folder has been read back.
  addRunDependency('pellavo-saves');
  FS.syncfs(true, function (err) {
    if (err) {
      // Writing back now would replace what is stored with an empty folder: this session
      // keeps its saves in memory only.
      console.error('pellavo: cannot read the saved data, this session will not save: ' + err);
      Module.pellavoSaves.lastError = String(err);
    } else {
      Module.pellavoSaves.loaded = true;
    }
    removeRunDependency('pellavo-saves');
  });
});

// One copy to IndexedDB at a time; a save that comes while one runs is written by the next.
// Nothing is written back before the stored folder has been read (a tab closed while loading
// would otherwise store an empty one).
Module.pellavoSaves = { loaded: false, requested: 0, written: 0, running: false, lastError: null };
Module.pellavoFlushSaves = function () {
  var s = Module.pellavoSaves;
  if (!s.loaded) return;
  s.requested++;
  if (s.running) return;
  var run = function () {
    var upTo = s.requested;
    s.running = true;
    FS.syncfs(false, function (err) {
      s.running = false;
      if (err) {
        s.lastError = String(err);
        console.error('pellavo: saving to the browser failed: ' + err);
      } else {
        s.written = upTo;
      }
      if (s.requested > upTo) run();
    });
  };
  run();
};

// What the automation protocol reports ("state", "objects" and "solve" only), for the page's tests.
// Called straight, not through ccall: while the game's loop sleeps, ccall would take this call
// for one that sleeps too and answer a promise.
Module.pellavoQuery = function (request) {
  var text = JSON.stringify(request);
  var size = lengthBytesUTF8(text) + 1;
  var p = _malloc(size);
  try {
    stringToUTF8(text, p, size);
    return JSON.parse(UTF8ToString(_pellavo_query(p)));
  } finally {
    _free(p);
  }
};
