// Small pages and tab payloads shared by the tab strip's browser tests.

export const SITE_PAGE = `<!doctype html><html><head><meta charset="utf-8"><title>Service site</title></head>
<body><h1>Service site</h1><p>Content below the strip.</p></body></html>`;

export const tab = (label, title = '', url = '') => ({ label, title, url });

export const MAIN = tab('main', 'Site title that the strip ignores', 'http://127.0.0.1:18480');

export function payload(active, ...entries) {
  return { order: [MAIN, ...entries], active };
}

/** What the strip shows, read from the page: one row per tab element, in DOM order. */
export function readStrip(page) {
  return page.evaluate(() => {
    const bar = document.getElementById('zindle-strip');
    if (!bar) return null;
    const tabs = [...bar.querySelectorAll('.tab')].map((el) => {
      const cs = getComputedStyle(el);
      return {
        label: el.dataset.label,
        name: el.firstChild.textContent,
        close: Boolean(el.querySelector('.x')),
        active: el.classList.contains('active'),
        background: cs.backgroundColor,
        color: cs.color,
      };
    });
    const nav = [...bar.querySelectorAll('.zindle-nav')].map((el) => ({
      op: el.dataset.op,
      disabled: el.getAttribute('data-disabled'),
      color: getComputedStyle(el).color,
    }));
    return { tabs, nav };
  });
}

export const pushTabs = (page, p) => page.evaluate((p) => window.__zindleSetTabs(p), p);
