// What the web host asks of the page: drawing on the canvas, sound through
// Web Audio, the saved keys in localStorage, the photos in IndexedDB. Linked into the module with
// --js-library; the page's own script (web.js) sets Module.torii up first.
mergeInto(LibraryManager.library, {
  torii_js_scene: function (name, pictures) {
    Module.torii.scene(UTF8ToString(name), UTF8ToString(pictures).split('\n').filter(Boolean));
  },
  torii_js_language: function (code, pictures) {
    Module.torii.language(UTF8ToString(code), UTF8ToString(pictures).split('\n').filter(Boolean));
  },
  torii_js_store_all: function () {
    var text = Module.torii.storeAll();
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },
  torii_js_store_set: function (key, value) {
    Module.torii.storeSet(UTF8ToString(key), value ? 'true' : 'false');
  },
  torii_js_store_remove: function (key) {
    Module.torii.storeRemove(UTF8ToString(key));
  },
  torii_js_store_set_aside: function (why) {
    Module.torii.storeSetAside(UTF8ToString(why));
  },
  torii_js_settings: function () {
    var text = Module.torii.settings();
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },
  torii_js_keep_settings: function (text) {
    Module.torii.keepSettings(UTF8ToString(text));
  },
  torii_js_redraw_wanted: function () {
    return Module.torii.takeRedraw() ? 1 : 0;
  },
  torii_js_opaque: function (picture) {
    return Module.torii.opaque(picture) ? 1 : 0;
  },
  torii_js_look_ahead: function () {
    Module.torii.lookAhead();
  },
  torii_js_ahead: function (picture, x, y, w, h) {
    Module.torii.ahead(picture, x, y, w, h);
  },
  torii_js_begin: function (ox, oy, scale) {
    Module.torii.begin(ox, oy, scale);
  },
  torii_js_rect: function (x, y, w, h, rgb, alpha, radius) {
    Module.torii.rect(x, y, w, h, rgb, alpha, radius);
  },
  torii_js_picture: function (picture, x, y, w, h, alpha) {
    Module.torii.picture(picture, x, y, w, h, alpha);
  },
  torii_js_text: function (text, x, y, w, h, size, rgb, alpha, align, bold, middle) {
    Module.torii.text(UTF8ToString(text), x, y, w, h, size, rgb, alpha, align, bold, middle);
  },
  torii_js_clip: function (on) {
    Module.torii.clip(on);
  },
  torii_js_outline: function (x, y, w, h, rgb, alpha, radius, width) {
    Module.torii.outline(x, y, w, h, rgb, alpha, radius, width);
  },
  torii_js_image: function (image, x, y, w, h) {
    Module.torii.image(image, x, y, w, h);
  },
  torii_js_end: function () {
    Module.torii.end();
  },
  torii_js_cue: function (sound) {
    Module.torii.cue(UTF8ToString(sound));
  },
  torii_js_music: function (sound, volume) {
    Module.torii.music(UTF8ToString(sound), volume);
  },
  torii_js_photo_take: function (x, y, w, h, maxWidth) {
    return Module.torii.photos.take(x, y, w, h, maxWidth);
  },
  torii_js_image_width: function (image) {
    return Module.torii.photos.size(image)[0];
  },
  torii_js_image_height: function (image) {
    return Module.torii.photos.size(image)[1];
  },
  torii_js_image_scaled: function (image, width, height) {
    return Module.torii.photos.scaled(image, width, height);
  },
  torii_js_image_release: function (image) {
    Module.torii.photos.release(image);
  },
  torii_js_photos_stored: function () {
    var text = Module.torii.photos.stored();
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },
  torii_js_photo_thumb: function (name, width, height) {
    return Module.torii.photos.thumb(UTF8ToString(name), width, height);
  },
  torii_js_photo_keep: function (name, image) {
    Module.torii.photos.keep(UTF8ToString(name), image);
  },
  torii_js_photo_open: function (name) {
    return Module.torii.photos.open(UTF8ToString(name));
  },
  torii_js_photo_remove: function (name) {
    Module.torii.photos.remove(UTF8ToString(name));
  },
  torii_js_log: function (warning, line) {
    (warning ? console.warn : console.log)('torii: ' + UTF8ToString(line));
  },
});
