// The page around the game: the loading screen, the canvas at the device's
// pixel ratio, pointer events, Web Audio, the saved keys in localStorage and
// the service worker. The game itself is torii.wasm (hosts/web/web_host.cpp),
// which calls into Module.torii through torii_lib.js.
(function () {
  'use strict';
  var SCENE = 'temple';               // the folder of the pack, pictures and sounds
  var STORE = 'torii:';               // prefix of the saved keys in localStorage
  var canvas = document.getElementById('game');
  var ctx = canvas.getContext('2d', { alpha: false });
  var loading = document.getElementById('loading');
  var bar = document.getElementById('bar');
  var shown = { wasm: 0, pack: 0 };   // what has arrived, 0..1 each

  // The site's files are published under names with their content's hash;
  // index.html holds the table from the plain names (hosts/web/publish.py).
  var FILES = window.TORII_FILES || {};
  function url(name) { return FILES[name] || name; }

  function progress(part, value) {
    shown[part] = value;
    bar.style.width = Math.round(50 * (shown.wasm + shown.pack)) + '%';
  }

  // Fetches with progress; resolves to an ArrayBuffer.
  function fetchBytes(url, part) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !total) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var all = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            return all.buffer;
          }
          chunks.push(r.value);
          got += r.value.length;
          progress(part, Math.min(1, got / total));
          return pump();
        });
      }
      return pump();
    });
  }

  // ---- pictures: the browser's own SVG renderer, each raster kept at the
  // size it is drawn, the least recently drawn dropped past a bound.
  var pictures = [], rasters = new Map(), rasterPixels = 0, RASTER_LIMIT = 96e6, redraw = false;
  function raster(index, w, h) {
    var key = index + ':' + w + 'x' + h, r = rasters.get(key);
    if (r) {
      rasters.delete(key);
      rasters.set(key, r);  // most recently drawn last
      return r;
    }
    var img = pictures[index];
    if (!img || !img.complete || !img.naturalWidth) return null;
    r = document.createElement('canvas');
    r.width = w;
    r.height = h;
    r.getContext('2d').drawImage(img, 0, 0, w, h);
    rasters.set(key, r);
    rasterPixels += w * h;
    while (rasterPixels > RASTER_LIMIT && rasters.size > 1) {
      var oldest = rasters.keys().next().value;
      rasterPixels -= rasters.get(oldest).width * rasters.get(oldest).height;
      rasters.delete(oldest);
    }
    return r;
  }

  // ---- text: the page's own subset of Noto Sans CJK JP (fonts/), the
  // system's Noto or any sans-serif until it arrives.
  var FONT = '"torii-jp", "Noto Sans CJK JP", sans-serif';
  ['400', '700'].forEach(function (weight) {
    var face = new FontFace('torii-jp', 'url(' + url('fonts/torii-jp-' + weight + '.woff2') + ')', { weight: weight });
    face.load().then(function (f) { document.fonts.add(f); redraw = true; }, function () {});
  });
  // Lines as Pango lays them out on the desktop: wrapped at spaces, or
  // between any two characters where a word does not fit.
  function lines(text, width) {
    var out = [];
    text.split('\n').forEach(function (para) {
      var line = '';
      var tokens = para.match(/[\u3000-\u9fff\uff00-\uffef]|[^\s\u3000-\u9fff\uff00-\uffef]+|\s+/g) || [''];
      tokens.forEach(function (t) {
        var next = line + t;
        if (line && ctx.measureText(next).width > width && !/^\s+$/.test(t)) {
          out.push(line.replace(/\s+$/, ''));
          line = t;
          while (ctx.measureText(line).width > width && line.length > 1) {  // a word wider than the box
            var n = line.length - 1;
            while (n > 1 && ctx.measureText(line.slice(0, n)).width > width) n--;
            out.push(line.slice(0, n));
            line = line.slice(n);
          }
        } else {
          line = next;
        }
      });
      out.push(line);
    });
    return out;
  }

  function css(rgb, alpha) {
    return 'rgba(' + ((rgb >> 16) & 255) + ',' + ((rgb >> 8) & 255) + ',' + (rgb & 255) + ',' + alpha + ')';
  }

  var scale = 1, ox = 0, oy = 0;
  var torii = {
    scene: function (name, list) {
      document.title = name;
      pictures = list.map(function (path) {
        var img = new Image();
        img.decoding = 'async';
        img.onload = function () { redraw = true; };
        img.onerror = function () { console.warn('torii: ' + SCENE + '/' + path + ': cannot be loaded'); };
        img.src = url(SCENE + '/' + path);
        return img;
      });
    },
    takeRedraw: function () { var r = redraw; redraw = false; return r; },
    begin: function (x, y, s) {
      ox = x; oy = y; scale = s;
      torii.ox = x; torii.oy = y; torii.scale = s;  // for the browser test's taps
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.save();
      ctx.beginPath();
      ctx.rect(ox, oy, Math.round(1500 * scale), Math.round(2500 * scale));
      ctx.clip();
    },
    unclip: function () { ctx.restore(); ctx.save(); },
    rect: function (x, y, w, h, rgb, alpha, radius) {
      var x0 = Math.round(ox + x * scale), y0 = Math.round(oy + y * scale);
      var x1 = Math.round(ox + (x + w) * scale), y1 = Math.round(oy + (y + h) * scale);
      ctx.fillStyle = css(rgb, alpha);
      if (radius > 0 && ctx.roundRect) {
        ctx.beginPath();
        ctx.roundRect(x0, y0, x1 - x0, y1 - y0, radius * scale);
        ctx.fill();
      } else {
        ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
      }
    },
    picture: function (index, x, y, w, h, alpha) {
      // Snapped to whole pixels, as on the desktop, so that pictures stay crisp.
      var x0 = Math.round(ox + x * scale), y0 = Math.round(oy + y * scale);
      var pw = Math.round(ox + (x + w) * scale) - x0, ph = Math.round(oy + (y + h) * scale) - y0;
      if (pw <= 0 || ph <= 0) return;
      var r = raster(index, pw, ph);
      if (!r) return;
      ctx.globalAlpha = alpha;
      ctx.drawImage(r, x0, y0);
      ctx.globalAlpha = 1;
    },
    text: function (value, x, y, w, size, rgb, alpha, align, bold) {
      var px = size * scale;
      ctx.font = (bold ? '700 ' : '400 ') + px + 'px ' + FONT;
      ctx.fillStyle = css(rgb, alpha);
      ctx.textBaseline = 'top';
      ctx.textAlign = align === 1 ? 'center' : align === 2 ? 'right' : 'left';
      var left = ox + x * scale, width = w * scale;
      var at = align === 1 ? left + width / 2 : align === 2 ? left + width : left;
      var top = oy + y * scale + px * 0.16;  // where Pango puts the first line's top in the Noto fonts
      lines(value, width).forEach(function (line, k) { ctx.fillText(line, at, top + k * px * 1.45); });
    },
    end: function () { ctx.restore(); torii.drawn = (torii.drawn || 0) + 1; },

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

  // ---- pointer events, as the desktop host takes mouse and fingers: a press
  // becomes a tap when it is let go; one finger at a time.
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
    if (e.pointerId === finger) Module._torii_move(at(e)[0]);
  });
  canvas.addEventListener('pointerup', function (e) {
    if (e.pointerId !== finger) return;
    finger = null;
    Module._torii_release(e.timeStamp);
  });
  canvas.addEventListener('pointercancel', function (e) {
    if (e.pointerId !== finger) return;
    finger = null;
    Module._torii_cancel();
  });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, function unlock() {
      audio.unlock();
      if (audio.running()) document.removeEventListener(type, unlock, true);
    }, true);
  });

  document.addEventListener('visibilitychange', function () {
    if (Module._torii_pause) Module._torii_pause(document.hidden ? 1 : 0);
    last = null;  // no game time passes in the background
  });

  var last = null;
  function frame(t) {
    fit();
    var dt = last === null ? 0 : (t - last) / 1000;
    last = t;
    Module._torii_frame(dt, canvas.width, canvas.height, performance.now());
    requestAnimationFrame(frame);
  }

  function fail(message) {
    loading.querySelector('p').textContent = message;
    loading.classList.add('failed');
    console.error('torii: ' + message);
  }

  // Once the title is up, the service worker fetches what offline play needs
  // and the page has not asked for yet: the pictures, and the sounds in the
  // one format this browser plays (asked again, for the sounds only, when
  // the format changes).
  var keptForOffline = false;
  function keepForOffline(pictures) {
    if (!navigator.serviceWorker) return;
    keptForOffline = true;
    var want = Object.keys(FILES).filter(function (n) { return pictures && n.indexOf(SCENE + '/pictures/') === 0; })
                     .map(url);
    var wavs = {};
    Object.keys(FILES).forEach(function (n) {
      var m = n.match(/^[^/]+\/(sounds\/.*)\.(opus|mp3)$/);
      if (m) wavs[m[1] + '.wav'] = true;
    });
    want = want.concat(audio.files(Object.keys(wavs)));
    navigator.serviceWorker.ready.then(function (r) { if (r.active) r.active.postMessage({ keep: want }); });
  }

  var packBytes = fetchBytes(url(SCENE + '/scene.pack'), 'pack');
  window.Module = {
    torii: torii,
    locateFile: function (path) { return url(path); },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
    onRuntimeInitialized: function () {
      progress('wasm', 1);
      packBytes.then(function (buffer) {
        var bytes = new Uint8Array(buffer), ptr = Module._malloc(bytes.length);
        Module.HEAPU8.set(bytes, ptr);
        var name = new TextEncoder().encode(SCENE + '\0'), folder = Module._malloc(name.length);
        Module.HEAPU8.set(name, folder);
        var ok = Module._torii_start(ptr, bytes.length, folder);
        Module._free(ptr);
        Module._free(folder);
        if (!ok) return fail('The game cannot start: its scene is damaged. Reload to try again.');
        fit();
        Module._torii_frame(0, canvas.width, canvas.height, performance.now());
        loading.hidden = true;
        window.toriiReady = performance.now();
        requestAnimationFrame(frame);
        setTimeout(function () { keepForOffline(true); }, 2000);
      }, function (e) { fail('The game cannot be loaded (' + e.message + '). Reload to try again.'); });
    },
  };
  progress('wasm', 0.05);

  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('torii: offline play unavailable: ' + e); });
})();
