// What screen readers are told without the focus moving: results, through
// a polite live region. A result is spoken again when it repeats: the
// region is emptied first and filled a moment later (a browser reports
// only what changed, and text set twice is no change), and the same words
// twice in a row differ by a trailing no-break space, which is not spoken
// (a screen reader takes the same words again for an echo of the last
// event, and drops them).
const kRefillDelayMs = 100;

export class Announcer {
  constructor(region) {
    this.region = region;
    this.timer = 0;
    this.last = '';
  }

  say(text) {
    clearTimeout(this.timer);
    const words = text === this.last.trimEnd() && !this.last.endsWith('\u00a0')
      ? `${text}\u00a0` : text;
    this.last = words;
    this.region.textContent = '';
    this.timer = setTimeout(() => { this.region.textContent = words; }, kRefillDelayMs);
  }

  clear() {
    clearTimeout(this.timer);
    this.last = '';
    this.region.textContent = '';
  }
}
