// What screen readers are told without the focus moving: results, through
// two polite live regions taken in turn. A result is spoken again when it
// repeats: each is put into the region that is empty (a browser reports
// only what changed, and text set again is no change; Chromium reports a
// text that replaces the same text as nothing new), while the other region
// is emptied; and the second region's words end in a no-break space, which
// is not spoken, so that the same words twice in a row differ (Orca takes
// the same inserted text again for an echo of the last event and drops it).
// Each text is an element of its own, put in at once: WebKitGTK's page
// process aborted a few loads later when the region got its text otherwise
// (as a bare text node, or from a timer after being emptied).
export class Announcer {
  // area: an element holding the live regions (elements with aria-live).
  constructor(area) {
    this.regions = [...area.querySelectorAll('[aria-live]')];
    this.next = 0;
  }

  say(text) {
    const region = this.regions[this.next];
    const line = document.createElement('span');
    line.textContent = this.next === 0 ? text : `${text}\u00a0`;
    for (const other of this.regions) {
      if (other !== region) {
        other.replaceChildren();
      }
    }
    region.replaceChildren(line);
    this.next = (this.next + 1) % this.regions.length;
  }

  clear() {
    for (const region of this.regions) {
      region.replaceChildren();
    }
    this.next = 0;
  }
}
