// What screen readers are told without the focus moving: results, through
// a polite live region. Each announcement is a new element that replaces
// the last, so that the same words twice in a row are a new addition to the
// region, which screen readers speak again (the same text set twice is no
// change to the browser, or looks to a screen reader like an echo of the
// last event, and is dropped).
export class Announcer {
  constructor(region) {
    this.region = region;
  }

  say(text) {
    const line = document.createElement('span');
    line.textContent = text;
    this.region.replaceChildren(line);
  }

  clear() {
    this.region.replaceChildren();
  }
}
