// The page around the game: the loading screen, the canvas at the device's
// pixel ratio, pointer events, Web Audio, the saved keys in localStorage, the
// photos in IndexedDB and the service worker. The game itself is torii.wasm (hosts/web/web_host.cpp),
// which calls into Module.torii through torii_lib.js.
(function () {
  'use strict';
  var SCENE = 'temple';               // the folder of the pack, pictures and sounds
  var STORE = 'torii:';               // prefix of the saved keys in localStorage
  var SETTINGS = 'torii-settings';    // the settings' text, apart from the saved keys
  var canvas = document.getElementById('game');
  var ctx = canvas.getContext('2d', { alpha: false });
  var loading = document.getElementById('loading');
  var bar = document.getElementById('bar');

  // The site's files are published under names with their content's hash;
  // index.html holds the table from the plain names (hosts/web/publish.py).
  // With it, each file's size as it reads, compression undone: a list in the
  // table's order, by the hashed name here.
  var FILES = window.TORII_FILES || {}, SIZES = {};
  Object.keys(FILES).forEach(function (name, k) { SIZES[FILES[name]] = (window.TORII_SIZES || [])[k]; });
  function url(name) { return FILES[name] || name; }

  // ---- the loading screen stays until the first frame in which nothing is
  // missing; its bar follows every byte asked for until then, the glue, the
  // wasm, the pack, the fonts and the title's pictures alike. Each file is on
  // it from the moment it is asked for, with its size from the table, and
  // counted as its body reads: unpacked, whatever the server compressed (a
  // compressed response's Content-Length is its size on the wire, which no
  // engine lets the page count against).
  var titled = false, meters = [], barShown = 0;
  function progress() {
    if (titled) return;
    var got = 0, total = 0;
    meters.forEach(function (m) { got += Math.min(m.got, m.total); total += m.total; });
    barShown = Math.max(barShown, total ? got / total : 0);  // more to fetch never takes the bar back
    bar.style.width = Math.round(100 * barShown) + '%';
  }
  function meter(u) {
    var m = { name: u, got: 0, total: SIZES[u] || 0, asked: SIZES[u] || 0 };
    if (titled) return m;
    meters.push(m);
    progress();
    return m;
  }
  // All of it read, or nothing more will be: what was read is all there is
  // (a table older than the file would otherwise hold the bar short).
  function settle(m) {
    m.total = m.got;
    progress();
  }
  // The response with its body counted on the bar while the title is not up,
  // as it arrives, whether or not anything reads it yet.
  function metered(response, m) {
    if (titled || !response.body) return settle(m), response;
    var reader = response.body.getReader();
    var body = new ReadableStream({
      start: function (out) {
        (function pump() {
          return reader.read().then(function (r) {
            if (r.done) {
              settle(m);
              return out.close();
            }
            m.got += r.value.length;
            progress();
            out.enqueue(r.value);
            return pump();
          });
        })().catch(function (e) { settle(m); out.error(e); });
      },
    });
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
  }
  function fetchMetered(u) {
    var m = meter(u);
    return fetch(u).then(function (response) {
      if (!response.ok) throw new Error(u + ': ' + response.status + ' ' + response.statusText);
      return metered(response, m);
    }).catch(function (e) { settle(m); throw e; });
  }
  // The glue is asked for by the page's own script tag; on the bar as one.
  var glue = meter(url('torii.js'));
  function fetchBytes(url) { return fetchMetered(url).then(function (r) { return r.arrayBuffer(); }); }

  // The page's idle time, where the browser tells it (Safari does not).
  var idle = window.requestIdleCallback ? function (f) { window.requestIdleCallback(f, { timeout: 1000 }); }
                                         : function (f) {
                                             setTimeout(function () {
                                               var until = performance.now() + 10;
                                               f({ timeRemaining: function () { return until - performance.now(); } });
                                             }, 30);
                                           };

  // ---- pictures: the browser's own SVG renderer. A picture is fetched and
  // decoded when a frame first asks for it or when a screen one tap away
  // shows it; each raster is kept at the size it is drawn (never larger than
  // the canvas), the least recently drawn let go past a bound in bytes.
  var paths = [], pictures = [], redraw = false;
  function picture(index) {
    var p = pictures[index];
    if (p) return p;
    p = pictures[index] = { index: index, img: null, failed: false, blob: null, ahead: false };
    var where = url(SCENE + '/' + paths[index]);
    p.arrived = new Promise(function (done) { p.done = done; });
    fetchMetered(where)
      .then(function (r) { return r.blob(); })
      .then(function (blob) { p.blob = blob; decodeNext(); },
            function (e) {
              p.done();
              // Fetched only for a screen one tap away (offline, the other
              // language's, which is not kept): nothing is missing yet, and
              // a frame that asks for it later fetches it again.
              if (p.missed === undefined) {
                if (pictures[index] === p) delete pictures[index];  // a hole, which forEach and some pass over
                return;
              }
              p.failed = true;
              arrived(p);
              console.warn('torii: ' + where + ': cannot be loaded (' + (e && e.message || e) + ')');
            });
    return p;
  }
  // Pictures are fetched at once and decoded one at a time, the topmost of
  // what the latest frame missed first, then those of the screens one tap
  // ahead; what the latest frame no longer asks for waits until it is asked
  // again (a wall found to lie under an opaque close-up is never decoded).
  var decoding = false;
  function decodeNext() {
    if (decoding) return;
    var best = null, rank = -1;
    pictures.forEach(function (p) {
      if (!p.blob || p.img || p.failed) return;
      var r = p.missed === stamp ? 1 + p.order : p.ahead ? 0 : -1;
      if (r > rank) { best = p; rank = r; }
    });
    if (!best) return;
    decoding = true;
    var p = best, img = new Image(), local = URL.createObjectURL(new Blob([p.blob], { type: 'image/svg+xml' }));
    img.src = local;
    // Parsed and decoded away from the frames, where the browser can.
    (img.decode ? img.decode() : new Promise(function (ok, no) { img.onload = ok; img.onerror = no; }))
      .then(function () { p.img = img; },
            function (e) { p.failed = true; console.warn('torii: ' + paths[p.index] + ': cannot be decoded (' + e + ')'); })
      .then(function () {
        URL.revokeObjectURL(local);
        p.blob = null;
        decoding = false;
        p.done();
        arrived(p);
        decodeNext();
      });
  }
  // Whether a picture covers all of its box, so that what lies under it need
  // not be drawn: seen in a small raster, where any hole or seam of it still
  // leaves a pixel less than opaque.
  var probe = null;
  function opaque(img) {
    if (!img.naturalWidth || !img.naturalHeight) return false;
    var k = 100 / Math.max(img.naturalWidth, img.naturalHeight);
    if (!probe) probe = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
    var w = Math.max(1, Math.round(img.naturalWidth * k)), h = Math.max(1, Math.round(img.naturalHeight * k));
    probe.canvas.width = w;
    probe.canvas.height = h;
    probe.clearRect(0, 0, w, h);
    probe.drawImage(img, 0, 0, w, h);
    var data = probe.getImageData(0, 0, w, h).data;
    for (var i = 3; i < data.length; i += 4) if (data[i] !== 255) return false;
    return true;
  }
  // The frame is drawn again once every picture it missed has come, not at
  // each: a half-drawn screen would only flash by, and cost the others' time.
  // An opaque picture over others the frame still waits for is drawn at
  // once, so that those under it are no longer asked for.
  var awaited = 0, order = 0;
  function arrived(p) {
    if (p.missed !== stamp) return;
    if (--awaited === 0) return (redraw = true);
    var below = pictures.some(function (q) { return q.missed === stamp && !q.img && !q.failed && q.order < p.order; });
    if (below && torii.opaque(p.index)) redraw = true;
  }
  var RASTER_BYTES = 64e6;  // what a phone's browser keeps in canvases without drawing blank
  var rasters = new Map(), rasterBytes = 0, stamp = 0, frameBytes = 0;
  function release(key) {
    var r = rasters.get(key);
    rasters.delete(key);
    rasterBytes -= r.bytes;
    r.canvas.width = r.canvas.height = 1;  // Safari frees a canvas's memory only when it is made this small
  }
  // Least recently drawn first; never one the frame being drawn uses.
  function evict() {
    while (rasterBytes > RASTER_BYTES) {
      var oldest = null, used = stamp;
      rasters.forEach(function (r, key) { if (r.used < used) { used = r.used; oldest = key; } });
      if (oldest === null) return;
      release(oldest);
    }
  }
  function rasterise(index, w, h, used) {
    var img = pictures[index].img;
    // Never more pixels than the canvas has: a picture drawn larger is
    // rastered at the canvas's size and stretched.
    var fit = Math.min(1, canvas.width / w, canvas.height / h);
    var c = document.createElement('canvas');
    c.width = Math.max(1, Math.round(w * fit));
    c.height = Math.max(1, Math.round(h * fit));
    c.getContext('2d').drawImage(img, 0, 0, c.width, c.height);
    var r = { canvas: c, bytes: c.width * c.height * 4, used: used };
    rasters.set(index + ':' + w + 'x' + h, r);
    rasterBytes += r.bytes;
    return r;
  }
  var missing = 0;  // pictures the frame being drawn asked for and could not draw
  function raster(index, w, h) {
    var r = rasters.get(index + ':' + w + 'x' + h);
    if (!r) {
      var p = picture(index);
      if (!p.img) {
        if (p.failed) return null;
        missing++;
        if (p.missed !== stamp) awaited++;
        p.missed = stamp;
        p.order = ++order;
        return null;
      }
      r = rasterise(index, w, h, stamp);
      evict();
    }
    if (r.used !== stamp) frameBytes += r.bytes;
    r.used = stamp;
    return r.canvas;
  }
  // Where a picture lands on the canvas, snapped to whole pixels as on the
  // desktop so that pictures stay crisp.
  function place(x, y, w, h) {
    var x0 = Math.round(ox + x * scale), y0 = Math.round(oy + y * scale);
    return [x0, y0, Math.round(ox + (x + w) * scale) - x0, Math.round(oy + (y + h) * scale) - y0];
  }

  // ---- the screens one tap away, fetched, decoded and rastered while the
  // page is idle, within what the cache holds beside the screen shown.
  var ahead = [], aheadWanted = false, aheadBusy = false, aheadBytes = 0;
  var frames = 0, drewAt = 0;  // animation frames so far, and the last that drew
  function lookAhead() {
    // Only once the screen holds still: while it moves, every frame changes
    // where the taps lead.
    if (frames - drewAt < 2) return setTimeout(function () { idle(lookAhead); }, 100);
    aheadWanted = false;
    ahead = [];
    aheadBytes = 0;
    Module._torii_look_ahead();  // calls torii.ahead for each picture
    workAhead();
  }
  function workAhead() {
    if (aheadBusy || !ahead.length) return;
    aheadBusy = true;
    idle(function step(deadline) {
      aheadBusy = false;
      while (ahead.length) {
        var a = ahead[0], key = a.index + ':' + a.w + 'x' + a.h, p = picture(a.index);
        if (rasters.has(key) || p.failed) { ahead.shift(); continue; }
        if (!p.img) {  // when it arrives, go on
          aheadBusy = true;
          p.ahead = true;
          decodeNext();
          p.arrived.then(function () {
            aheadBusy = false;
            if (pictures[a.index] !== p && ahead[0] === a) ahead.shift();  // not to be had now: the next
            workAhead();
          });
          return;
        }
        var bytes = Math.min(a.w * a.h, canvas.width * canvas.height) * 4;
        if (frameBytes + aheadBytes + bytes > RASTER_BYTES) { ahead = []; return; }
        if (deadline.timeRemaining() < 4) break;
        ahead.shift();
        aheadBytes += bytes;
        rasterise(a.index, a.w, a.h, stamp - 0.5);  // newer than any earlier screen, older than this one
        evict();
      }
      workAhead();
    });
  }

  // ---- text: the page's own subset of Noto Sans CJK JP (fonts/), the
  // system's Noto or any sans-serif until it arrives. Each weight comes in two
  // faces: Latin, kana and punctuation, which the title waits for (it counts
  // as drawn once both weights have come or failed), and the kanji, fetched
  // once the title is up.
  var FONT = '"torii-jp", "Noto Sans CJK JP", sans-serif';
  var KANA = 'U+0000-30FF, U+FF00-FFEF';
  var fontsSettled = 0;
  function face(weight, part, range) {
    return fetchBytes(url('fonts/torii-jp-' + weight + '-' + part + '.woff2'))
      .then(function (bytes) { return new FontFace('torii-jp', bytes, { weight: weight, unicodeRange: range }).load(); })
      .then(function (f) { document.fonts.add(f); redraw = true; },
            function (e) { console.warn('torii: font ' + weight + ' ' + part + ': ' + e); });
  }
  ['400', '700'].forEach(function (weight) {
    face(weight, 'kana', KANA).then(function () { fontsSettled++; redraw = true; });
  });
  function kanji() {
    ['400', '700'].forEach(function (weight) { face(weight, 'kanji', 'U+3100-FEFF, U+FFF0-10FFFF'); });
  }
  // Lines as Pango lays them out on the desktop: the game marks with U+200B
  // every place a line may break by the rules of Japanese typesetting
  // (engine/line_breaks.h), so the page only fills each line with what fits;
  // a piece wider than the whole box breaks between characters.
  function lines(text, width) {
    var out = [];
    text.split('\n').forEach(function (para) {
      var line = '';
      para.split('\u200b').forEach(function (piece) {
        var next = line + piece;
        if (line && ctx.measureText(next.replace(/\s+$/, '')).width > width) {
          out.push(line.replace(/\s+$/, ''));
          line = piece;
        } else {
          line = next;
        }
        while (ctx.measureText(line.replace(/\s+$/, '')).width > width && line.length > 1) {
          var n = line.length - 1;
          while (n > 1 && ctx.measureText(line.slice(0, n)).width > width) n--;
          out.push(line.slice(0, n));
          line = line.slice(n);
        }
      });
      out.push(line.replace(/\s+$/, ''));
    });
    return out;
  }

  // The font's own ascent and descent, as Pango takes them for a line's
  // height; Noto Sans CJK's until the browser can say.
  function metrics(px) {
    var m = ctx.measureText('\u6f22');
    var ascent = m.fontBoundingBoxAscent, descent = m.fontBoundingBoxDescent;
    if (!(ascent > 0) || !(descent >= 0)) { ascent = 1.16 * px; descent = 0.288 * px; }
    return { ascent: ascent, descent: descent };
  }

  function css(rgb, alpha) {
    return 'rgba(' + ((rgb >> 16) & 255) + ',' + ((rgb >> 8) & 255) + ',' + (rgb & 255) + ',' + alpha + ')';
  }

  var scale = 1, ox = 0, oy = 0, clipped = false;
  // The path of a box with rounded corners (by hand where the browser has no roundRect).
  function rounded(at, r) {
    var x = at[0], y = at[1], w = at[2], h = at[3];
    r = Math.max(0, Math.min(r, w / 2, h / 2));
    ctx.beginPath();
    if (ctx.roundRect) return ctx.roundRect(x, y, w, h, r);
    ctx.moveTo(x + r, y);
    ctx.arcTo(x + w, y, x + w, y + h, r);
    ctx.arcTo(x + w, y + h, x, y + h, r);
    ctx.arcTo(x, y + h, x, y, r);
    ctx.arcTo(x, y, x + w, y, r);
    ctx.closePath();
  }
  var torii = {
    scene: function (name, list) {
      document.title = name;
      paths = list;
    },
    // The other language's pictures are fetched only once it is chosen.
    language: function (code, list) {
      torii.shownLanguage = code;
      languagePictures = list;
      if (keptForOffline) keepForOffline(true);
    },
    takeRedraw: function () { var r = redraw; redraw = false; return r; },
    opaque: function (index) {
      var p = pictures[index];
      if (!p || !p.img) return false;
      if (p.opaque === undefined) p.opaque = opaque(p.img);
      return p.opaque;
    },
    // What the loading bar counted, file by file, for the browser test.
    loaded: function () {
      return meters.map(function (m) { return { name: m.name, got: m.got, total: m.total, asked: m.asked }; });
    },
    // What the raster cache holds, for the bench and the browser test.
    cache: function () {
      var wide = 0, tall = 0;
      rasters.forEach(function (r) { wide = Math.max(wide, r.canvas.width); tall = Math.max(tall, r.canvas.height); });
      return { bytes: rasterBytes, rasters: rasters.size, bound: RASTER_BYTES, wide: wide, tall: tall };
    },
    lookAhead: function () {
      if (titled) { if (!aheadWanted) { aheadWanted = true; idle(lookAhead); } }
      else aheadWanted = true;  // once the title is up
    },
    ahead: function (index, x, y, w, h) {
      var at = place(x, y, w, h);
      if (at[2] > 0 && at[3] > 0) ahead.push({ index: index, w: at[2], h: at[3] });
    },
    begin: function (x, y, s) {
      ox = x; oy = y; scale = s;
      stamp++;
      missing = 0;
      awaited = 0;
      order = 0;
      frameBytes = 0;
      torii.ox = x; torii.oy = y; torii.scale = s;  // for the browser test's taps
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      clipped = false;
    },
    // On: nothing drawn outside the canvas until it is turned off.
    clip: function (on) {
      if (on && !clipped) {
        ctx.save();
        ctx.beginPath();
        ctx.rect(ox, oy, Math.round(1500 * scale), Math.round(2500 * scale));
        ctx.clip();
      } else if (!on && clipped) {
        ctx.restore();
      }
      clipped = !!on;
    },
    rect: function (x, y, w, h, rgb, alpha, radius) {
      ctx.fillStyle = css(rgb, alpha);
      var at = place(x, y, w, h);
      if (radius > 0) {
        rounded(at, radius * scale);
        ctx.fill();
      } else {
        ctx.fillRect(at[0], at[1], at[2], at[3]);
      }
    },
    outline: function (x, y, w, h, rgb, alpha, radius, width) {
      ctx.strokeStyle = css(rgb, alpha);
      ctx.lineWidth = width * scale;
      rounded(place(x, y, w, h), radius * scale);
      ctx.stroke();
    },
    picture: function (index, x, y, w, h, alpha) {
      var at = place(x, y, w, h);
      if (at[2] <= 0 || at[3] <= 0) return;
      var r = raster(index, at[2], at[3]);
      if (!r) return;
      ctx.globalAlpha = alpha;
      ctx.drawImage(r, at[0], at[1], at[2], at[3]);
      ctx.globalAlpha = 1;
    },
    text: function (value, x, y, w, h, size, rgb, alpha, align, bold, middle) {
      var px = size * scale;
      ctx.font = (bold ? '700 ' : '400 ') + px + 'px ' + FONT;
      ctx.fillStyle = css(rgb, alpha);
      ctx.textBaseline = 'alphabetic';
      ctx.textAlign = align === 1 ? 'center' : align === 2 ? 'right' : 'left';
      var left = ox + x * scale, width = w * scale;
      var at = align === 1 ? left + width / 2 : align === 2 ? left + width : left;
      var m = metrics(px), height = m.ascent + m.descent, all = lines(value, width);
      var top = oy + y * scale;
      if (middle) top += (h * scale - all.length * height) / 2;
      all.forEach(function (line, k) { ctx.fillText(line, at, top + m.ascent + k * height); });
    },
    end: function () {
      if (clipped) torii.clip(0);
      torii.drawn = (torii.drawn || 0) + 1;
      drewAt = frames;
      torii.complete = missing === 0 && fontsSettled === 2;  // every picture asked for is on the canvas
      if (missing) decodeNext();
      if (torii.complete && !titled) showTitle();
    },

    // ---- sound: Web Audio, started by the first touch as browsers require.
    cue: function (path) { audio.play(path); },
    music: function (path, volume) { audio.music(path, volume); },

    // ---- the saved keys, one localStorage entry each.
    storeAll: function () {
      var out = '';
      try {
        for (var i = 0; i < localStorage.length; i++) {
          var k = localStorage.key(i);
          if (k.indexOf(STORE) === 0) out += k.slice(STORE.length) + '=' + localStorage.getItem(k) + '\n';
        }
      } catch (e) {
        console.warn('torii: the saved game cannot be read (' + e.message + '); nothing is kept this time');
      }
      return out;
    },
    storeSet: function (key, value) {
      try {
        localStorage.setItem(STORE + key, value);
      } catch (e) {
        console.warn('torii: ' + key + ' could not be saved (' + e.message + ')');
      }
      persist();
    },
    // ---- the settings (the language chosen), which a new game keeps.
    settings: function () {
      try { return localStorage.getItem(SETTINGS) || ''; } catch (e) { return ''; }
    },
    keepSettings: function (text) {
      try {
        localStorage.setItem(SETTINGS, text);
      } catch (e) {
        console.warn('torii: the language chosen could not be kept (' + e.message + ')');
      }
    },
    storeRemove: function (key) { try { localStorage.removeItem(STORE + key); } catch (e) {} },
    // A damaged save is kept aside under a name of its own, never over an earlier one.
    storeSetAside: function (why) {
      var n = 1;
      while (localStorage.getItem('torii-bad-' + n) !== null) n++;
      var aside = {};
      for (var i = localStorage.length - 1; i >= 0; i--) {
        var k = localStorage.key(i);
        if (k.indexOf(STORE) === 0) {
          aside[k.slice(STORE.length)] = localStorage.getItem(k);
          localStorage.removeItem(k);
        }
      }
      localStorage.setItem('torii-bad-' + n, JSON.stringify({ why: why, keys: aside }));
      console.warn('torii: the saved game is damaged (' + why + '); it is kept as torii-bad-' + n +
                   ' and the game starts afresh');
    },
  };

  // ---- the photos: images the page keeps by number for the game (a shot of
  // the canvas, the thumbnails, a photo read again), and the photos
  // themselves in IndexedDB, compressed when the page is idle (WebP where the
  // browser makes it, else JPEG), each under its name with its bytes. What
  // was kept is read, and decoded, before the game starts.
  var photos = (function () {
    var images = new Map(), next = 1;
    var loaded = {};    // name -> { picture, w, h } as read at start, until its thumbnail is made
    var pending = {};   // name -> the canvas being compressed and kept
    var database = null, told = false;
    function add(source, w, h) {
      images.set(next, { source: source, w: w, h: h });
      return next++;
    }
    function canvasOf(w, h) {
      var c = document.createElement('canvas');
      c.width = Math.max(1, w);
      c.height = Math.max(1, h);
      return c;
    }
    function drawn(source, w, h) {
      var c = canvasOf(w, h), g = c.getContext('2d', { alpha: false });
      g.imageSmoothingQuality = 'high';
      g.drawImage(source, 0, 0, c.width, c.height);
      return c;
    }
    function letGo(source) {
      if (!source) return;
      if (source.close) return source.close();  // an ImageBitmap
      for (var name in pending) if (pending[name] === source) return;  // still being kept
      source.width = source.height = 1;  // Safari frees a canvas's memory only when it is made this small
    }
    // What went wrong, for the player; told once a launch.
    function problem(what, e) {
      var line = what + ' (' + ((e && e.message) || e || 'no reason given') + ')';
      console.warn('torii: ' + line);
      if (told) return;
      told = true;
      var b = new TextEncoder().encode(line + '\0'), ptr = Module._malloc(b.length);
      Module.HEAPU8.set(b, ptr);
      Module._torii_photo_problem(ptr);
      Module._free(ptr);
    }
    function request(r) {
      return new Promise(function (ok, no) {
        r.onsuccess = function () { ok(r.result); };
        r.onerror = function () { no(r.error); };
      });
    }
    function open() {
      if (database) return database;
      database = new Promise(function (ok, no) {
        if (!window.indexedDB) return no(new Error('this browser has no IndexedDB'));
        var r = indexedDB.open('torii', 1);
        r.onupgradeneeded = function () { r.result.createObjectStore('photos', { keyPath: 'name' }); };
        r.onsuccess = function () { ok(r.result); };
        r.onerror = function () { no(r.error); };
        r.onblocked = function () { no(new Error('another page of the game holds the photos')); };
      });
      return database;
    }
    function transaction(mode, work) {
      return open().then(function (db) {
        var t = db.transaction('photos', mode), result = work(t.objectStore('photos'));
        return new Promise(function (ok, no) {
          t.oncomplete = function () { ok(result); };
          t.onerror = t.onabort = function () { no(t.error || new Error('the transaction was aborted')); };
        });
      });
    }
    function decode(record) {
      if (!record || !record.bytes) return Promise.reject(new Error('no picture in it'));
      var blob = new Blob([record.bytes], { type: record.type || 'image/jpeg' });
      if (window.createImageBitmap) return createImageBitmap(blob);
      return new Promise(function (ok, no) {
        var img = new Image(), local = URL.createObjectURL(blob);
        img.onload = function () { URL.revokeObjectURL(local); ok(img); };
        img.onerror = function () { URL.revokeObjectURL(local); no(new Error('it does not decode')); };
        img.src = local;
      });
    }
    // The smaller formats first: a photo is a still of drawn pictures.
    function compress(c) {
      return new Promise(function (ok, no) {
        c.toBlob(function (webp) {
          if (webp && webp.type === 'image/webp') return ok(webp);
          c.toBlob(function (jpeg) { jpeg ? ok(jpeg) : no(new Error('the browser made no picture of it')); },
                   'image/jpeg', 0.85);
        }, 'image/webp', 0.9);
      });
    }
    return {
      // Every photo kept, decoded; never fails (a browser without storage has none).
      load: function () {
        return transaction('readonly', function (store) { return request(store.getAll()); })
          .then(function (records) {
            return Promise.all(records.map(function (r) {
              var name = String(r && r.name);
              return decode(r).then(function (picture) {
                loaded[name] = { picture: picture, w: picture.width, h: picture.height };
              }, function (e) {
                loaded[name] = { picture: null, w: 0, h: 0 };
                console.warn('torii: the photo ' + name + ' does not decode (' + ((e && e.message) || e) + ')');
              });
            }));
          })
          .catch(function (e) { console.warn('torii: no photos can be read here (' + ((e && e.message) || e) + ')'); });
      },
      stored: function () {
        return Object.keys(loaded).map(function (n) { return n + ' ' + loaded[n].w + ' ' + loaded[n].h + '\n'; }).join('');
      },
      thumb: function (name, w, h) {
        var l = loaded[name];
        if (!l || !l.picture) return -1;
        var id = add(drawn(l.picture, w, h), w, h);
        letGo(l.picture);
        delete loaded[name];
        return id;
      },
      // The part of the canvas as last drawn, in canvas units, at most MAX pixels wide.
      take: function (x, y, w, h, max) {
        var at = place(x, y, w, h), k = Math.min(1, max / Math.max(1, at[2]));
        var c = canvasOf(Math.round(at[2] * k), Math.round(at[3] * k)), g = c.getContext('2d', { alpha: false });
        g.imageSmoothingQuality = 'high';
        g.drawImage(canvas, at[0], at[1], Math.max(1, at[2]), Math.max(1, at[3]), 0, 0, c.width, c.height);
        return add(c, c.width, c.height);
      },
      size: function (id) { var i = images.get(id); return i ? [i.w, i.h] : [0, 0]; },
      scaled: function (id, w, h) {
        var i = images.get(id);
        return i && i.source ? add(drawn(i.source, w, h), w, h) : -1;
      },
      release: function (id) {
        var i = images.get(id);
        if (!i) return;
        images.delete(id);
        letGo(i.source);
      },
      keep: function (name, id) {
        var i = images.get(id);
        if (!i || !i.source) return;
        var c = pending[name] = i.source;
        persist();
        idle(function () {
          if (pending[name] !== c) return;  // removed meanwhile
          compress(c).then(function (blob) {
            return new Response(blob).arrayBuffer().then(function (bytes) {
              if (pending[name] !== c) return;
              return transaction('readwrite', function (store) {
                store.put({ name: name, type: blob.type, bytes: bytes });
              });
            });
          }).catch(function (e) { problem('the photo ' + name + ' could not be kept', e); })
            .then(function () {
              if (pending[name] !== c) return;
              delete pending[name];
              var shown = false;
              images.forEach(function (i) { if (i.source === c) shown = true; });
              if (!shown) letGo(c);
            });
        });
      },
      // The photo read again from where it is kept; drawn once decoded.
      open: function (name) {
        if (pending[name]) return add(pending[name], pending[name].width, pending[name].height);
        var id = add(null, 0, 0);
        transaction('readonly', function (store) { return request(store.get(name)); })
          .then(decode)
          .then(function (picture) {
            var i = images.get(id);
            if (!i) return letGo(picture);
            i.source = picture;
            i.w = picture.width;
            i.h = picture.height;
            redraw = true;
          }, function (e) { console.warn('torii: the photo ' + name + ' cannot be read again (' + ((e && e.message) || e) + ')'); });
        return id;
      },
      remove: function (name) {
        delete pending[name];
        delete loaded[name];
        transaction('readwrite', function (store) { store.delete(name); })
          .catch(function (e) { problem('the photo ' + name + ' could not be removed', e); });
      },
      // Drawn fitted into a box in canvas units, centred, keeping its shape.
      draw: function (id, x, y, w, h) {
        var i = images.get(id);
        if (!i || !i.source || !i.w || !i.h) return;
        var at = place(x, y, w, h), k = Math.min(at[2] / i.w, at[3] / i.h);
        var dw = i.w * k, dh = i.h * k;
        ctx.drawImage(i.source, at[0] + (at[2] - dw) / 2, at[1] + (at[3] - dh) / 2, dw, dh);
      },
      // For the browser test: what the storage holds, and whether any is still on its way there.
      kept: function () {
        return transaction('readonly', function (store) { return request(store.getAll()); })
          .then(function (records) {
            return records.map(function (r) { return { name: r.name, type: r.type, bytes: r.bytes.byteLength }; });
          });
      },
      busy: function () { return Object.keys(pending).length; },
    };
  })();
  torii.photos = photos;
  torii.image = photos.draw;

  var persisted = false;
  function persist() {
    if (persisted || !navigator.storage || !navigator.storage.persist) return;
    persisted = true;
    navigator.storage.persist().catch(function () {});
  }

  // The scene names its sounds as WAV files; the site has each as Opus and
  // as MP3. Opus where the browser says it plays it, MP3 otherwise or once an
  // Opus file fails to decode (Safari before 17 claims more than it decodes).
  var soundFormats = (function () {
    var probe = document.createElement('audio');
    var opus = probe.canPlayType && probe.canPlayType('audio/ogg; codecs=opus');
    return opus ? ['opus', 'mp3'] : ['mp3'];
  })();
  function soundFile(path, format) { return url(SCENE + '/' + path.replace(/\.wav$/, '') + '.' + format); }

  var audio = (function () {
    var context = null, buffers = {}, pending = {}, musicPath = '', musicVolume = 1, source = null, gain = null;
    function decode(path) {
      var format = soundFormats[0];
      return fetch(soundFile(path, format))
        .then(function (r) { if (!r.ok) throw new Error(r.status + ' ' + r.statusText); return r.arrayBuffer(); })
        .then(function (b) {
          // The callback form: Safari before 14.1 returns no promise. Where
          // one is returned it fails too, which the callback already says.
          return new Promise(function (ok, no) {
            var also = context.decodeAudioData(b, ok, no);
            if (also && also.catch) also.catch(function () {});
          }).catch(function (e) {
            if (soundFormats[0] === format) {
              if (soundFormats.length < 2) throw e;
              soundFormats.shift();
              if (keptForOffline) keepForOffline(false);
              console.warn('torii: ' + format + ' sounds do not decode here (' + ((e && e.message) || e) + '); ' +
                           soundFormats[0] + ' from now on');
            }
            return decode(path);
          });
        });
    }
    function load(path) {
      if (buffers[path] || pending[path]) return pending[path] || Promise.resolve(buffers[path]);
      pending[path] = decode(path)
        .then(function (buffer) { buffers[path] = buffer; delete pending[path]; return buffer; },
              function (e) { delete pending[path]; console.warn('torii: ' + SCENE + '/' + path + ': ' + (e && e.message || e)); });
      return pending[path];
    }
    function startMusic() {
      if (source) { source.stop(); source.disconnect(); source = null; }
      if (!context || !musicPath) return;
      var want = musicPath;
      load(want).then(function (buffer) {
        if (!buffer || want !== musicPath || source) return;
        source = context.createBufferSource();
        source.buffer = buffer;
        source.loop = true;
        source.connect(gain);
        source.start();
      });
    }
    return {
      // Called from the first touches: iOS lets sound start only in a
      // touchend (or click) handler, and only once something has played there.
      unlock: function () {
        if (!context) {
          var AC = window.AudioContext || window.webkitAudioContext;
          if (!AC) return;
          context = new AC();
          gain = context.createGain();
          gain.gain.value = musicVolume;
          gain.connect(context.destination);
          startMusic();
        }
        if (context.state !== 'running') {
          var silence = context.createBufferSource();
          silence.buffer = context.createBuffer(1, 1, context.sampleRate);
          silence.connect(context.destination);
          silence.start(0);
          if (context.resume) context.resume().catch(function () {});
        }
      },
      running: function () { return !!context && context.state === 'running'; },
      play: function (path) {
        if (!context) return;  // no sound before the first touch
        load(path).then(function (buffer) {
          if (!buffer) return;
          var s = context.createBufferSource();
          s.buffer = buffer;
          s.connect(context.destination);
          s.start();
        });
      },
      music: function (path, volume) {
        musicVolume = volume;
        if (gain) gain.gain.value = volume;
        if (path !== musicPath) { musicPath = path; startMusic(); }
      },
      state: function () { return context ? context.state : 'none'; },
      format: function () { return soundFormats[0]; },
      decoded: function () { return Object.keys(buffers).length; },
      files: function (names) { return names.map(function (n) { return soundFile(n, soundFormats[0]); }); },
      playing: function () { return musicPath; },
    };
  })();
  torii.audio = audio;

  // ---- the canvas at the device's pixel ratio, inside the safe area.
  function fit() {
    var dpr = window.devicePixelRatio || 1, box = canvas.getBoundingClientRect();
    var w = Math.max(1, Math.round(box.width * dpr)), h = Math.max(1, Math.round(box.height * dpr));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  }

  // ---- pointer events, handed to the game as the desktop hands mouse and
  // fingers, stamped with the events' own times: the game decides what is a
  // tap, a hold or a swipe (hosts/common/presses.h). One finger at a time.
  var finger = null;
  function at(e) {
    var box = canvas.getBoundingClientRect(), dpr = canvas.width / Math.max(1, box.width);
    return [(e.clientX - box.left) * dpr, (e.clientY - box.top) * dpr];
  }
  canvas.addEventListener('pointerdown', function (e) {
    audio.unlock();
    if (finger !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
    finger = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    var p = at(e);
    Module._torii_press(p[0], p[1], e.timeStamp);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', function (e) {
    if (e.pointerId !== finger) return;
    var p = at(e);
    Module._torii_move(p[0], p[1], e.timeStamp);
  });
  canvas.addEventListener('pointerup', function (e) {
    if (e.pointerId !== finger) return;
    finger = null;
    Module._torii_release(e.timeStamp);
  });
  canvas.addEventListener('pointercancel', function (e) {
    if (e.pointerId !== finger) return;
    finger = null;
    Module._torii_cancel(e.timeStamp);
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, function unlock() {
      audio.unlock();
      if (audio.running()) document.removeEventListener(type, unlock, true);
    }, true);
  });

  // ---- no game time passes in the background, nor while a phone held
  // sideways shows the page's request to turn it upright (index.html).
  var sideways = window.matchMedia('(orientation: landscape) and (max-height: 540px) and (pointer: coarse)');
  function pauseWhenAway() {
    if (Module._torii_pause) Module._torii_pause(document.hidden || sideways.matches ? 1 : 0, performance.now());
  }
  document.addEventListener('visibilitychange', pauseWhenAway);
  if (sideways.addEventListener) sideways.addEventListener('change', pauseWhenAway);
  else sideways.addListener(pauseWhenAway);

  function frame() {
    fit();
    frames++;
    // The game's clock starts with the title on screen, not while it loads.
    Module._torii_frame(canvas.width, canvas.height, performance.now(), titled ? 1 : 0);
    requestAnimationFrame(frame);
  }

  // The first complete frame: the loading screen goes, the game's clock
  // starts, and what waited for the title may begin.
  function showTitle() {
    titled = true;
    bar.style.width = '100%';
    loading.hidden = true;
    window.toriiReady = performance.now();  // navigation to the title as the player sees it
    if (aheadWanted) { aheadWanted = false; torii.lookAhead(); }
    kanji();
    // Offline play is set up once the title no longer competes for the link
    // (registered at the start, its install took the slow link from the
    // title: 4.9 s instead of 3.1 s at 1.6 Mbit/s).
    if ('serviceWorker' in navigator && location.protocol !== 'file:')
      navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('torii: offline play unavailable: ' + e); });
    setTimeout(function () { keepForOffline(true); }, 2000);
  }

  // Once the title is up, the service worker fetches what offline play needs
  // and the page has not asked for yet: the pictures of the language shown,
  // and the sounds in the one format this browser plays (asked again when
  // the language or the format changes; the worker skips what it holds).
  var keptForOffline = false, languagePictures = [];
  function keepForOffline(pictures) {
    if (!navigator.serviceWorker) return;
    keptForOffline = true;
    var want = (pictures ? languagePictures : []).map(function (p) { return url(SCENE + '/' + p); });
    var wavs = {};
    Object.keys(FILES).forEach(function (n) {
      var m = n.match(/^[^/]+\/(sounds\/.*)\.(opus|mp3)$/);
      if (m) wavs[m[1] + '.wav'] = true;
    });
    want = want.concat(audio.files(Object.keys(wavs)));
    navigator.serviceWorker.ready.then(function (r) { if (r.active) r.active.postMessage({ keep: want }); });
  }

  function browserLanguages() {
    return (navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''])
      .map(function (tag) { return String(tag).toLowerCase().split('-')[0]; });
  }
  // The page's own few words, shown before the game is up, in the language
  // the game will speak: the player's choice, else the browser's when it is
  // English. The Japanese stand in the page itself.
  (function () {
    var chosen = (/^language=([a-z]+)$/m.exec(torii.settings()) || [])[1];
    var english = chosen ? chosen === 'en' : browserLanguages().filter(function (c) {
      return c === 'ja' || c === 'en';
    })[0] === 'en';
    if (!english) return;
    document.documentElement.lang = 'en';
    document.querySelectorAll('[data-en]').forEach(function (e) { e.textContent = e.getAttribute('data-en'); });
  })();

  function fail(message) {
    loading.querySelector('p').textContent = message;
    loading.classList.add('failed');
    console.error('torii: ' + message);
  }

  // The wasm is asked for at once, beside the glue rather than after it.
  var packBytes = fetchBytes(url(SCENE + '/scene.pack')), wasmFile = url('torii.wasm'), wasm = fetchMetered(wasmFile);
  var photosRead = photos.load();
  window.Module = {
    torii: torii,
    locateFile: function (path) { return url(path); },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    // The wasm through the bar, compiled as it streams in where the browser can.
    instantiateWasm: function (imports, receive) {
      glue.got = glue.total;  // it is running
      progress();
      function done(r) { receive(r.instance, r.module); }
      wasm.then(function (response) {
        if (WebAssembly.instantiateStreaming)
          return WebAssembly.instantiateStreaming(response, imports).then(done, function () {
            return fetch(wasmFile).then(function (r) { return r.arrayBuffer(); })
              .then(function (b) { return WebAssembly.instantiate(b, imports); }).then(done);
          });
        return response.arrayBuffer().then(function (b) { return WebAssembly.instantiate(b, imports); }).then(done);
      }).catch(function (e) { fail('The game cannot be loaded (' + e.message + '). Reload to try again.'); });
      return {};
    },
    onRuntimeInitialized: function () {
      Promise.all([packBytes, photosRead]).then(function (got) {
        var buffer = got[0];
        var bytes = new Uint8Array(buffer), ptr = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, ptr);
        var name = new TextEncoder().encode(SCENE + '\0'), folder = Module._malloc(name.length);
        Module.HEAPU8.set(name, folder);
        var ok = Module._torii_start(ptr, bytes.length, folder);
        Module._free(ptr);
        Module._free(folder);
        if (!ok) return fail('The game cannot start: its scene is damaged. Reload to try again.');
        // The languages the browser names, most wanted first: the game takes
        // the first it speaks, unless the player chose one at an earlier visit.
        var codes = new TextEncoder().encode(browserLanguages().join('\n') + '\0'), p = Module._malloc(codes.length);
        Module.HEAPU8.set(codes, p);
        Module._torii_system_languages(p);
        Module._free(p);
        fit();
        pauseWhenAway();
        // This first frame asks for the title's pictures; the loading screen
        // stays over the canvas until a frame has them all.
        Module._torii_frame(canvas.width, canvas.height, performance.now(), 0);
        requestAnimationFrame(frame);
      }, function (e) { fail('The game cannot be loaded (' + e.message + '). Reload to try again.'); });
    },
  };
})();
