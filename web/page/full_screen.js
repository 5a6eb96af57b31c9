// Full screen through the browser's Fullscreen API (prefixed in older Safari): entered by a button
// or a double tap on the screen, left by Esc, the browser's own gesture, or another double tap.

const DOUBLE_TAP_MS = 300;
const DOUBLE_TAP_DISTANCE_PX = 40;

export function fullScreenElement() {
  return document.fullscreenElement ?? document.webkitFullscreenElement ?? null;
}

export function canGoFullScreen(element) {
  return Boolean(element.requestFullscreen ?? element.webkitRequestFullscreen);
}

export async function toggleFullScreen(element) {
  if (fullScreenElement()) {
    await (document.exitFullscreen ?? document.webkitExitFullscreen).call(document);
  } else {
    await (element.requestFullscreen ?? element.webkitRequestFullscreen).call(element, { navigationUI: 'hide' });
  }
}

export function onFullScreenChange(listener) {
  document.addEventListener('fullscreenchange', listener);
  document.addEventListener('webkitfullscreenchange', listener);
}

// Calls `onDoubleTap` for two taps of a finger close together in place and time.
export function watchDoubleTap(element, onDoubleTap) {
  let last = null;
  element.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'touch') return;
    const tap = { time: event.timeStamp, x: event.clientX, y: event.clientY };
    const double = last && tap.time - last.time <= DOUBLE_TAP_MS
      && Math.hypot(tap.x - last.x, tap.y - last.y) <= DOUBLE_TAP_DISTANCE_PX;
    last = double ? null : tap;
    if (double) onDoubleTap();
  });
}
