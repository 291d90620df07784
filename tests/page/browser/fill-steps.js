// Helpers of the fill-engine browser tests: scan, plan and run inside the fill world of a
// fixture form, and read the form's own model and counters from the page's world.
export const scanPage = (world) => world.evaluate('__zindleExec.scan()');

/** Runs one action on the field labelled `label` (the nth of that label), filling in field and handle. */
export function runOnField(world, label, action, profile, nth = 0) {
  return world.evaluate(async ([label, action, profile, nth]) => {
    const { fields } = __zindleExec.scan();
    const field = fields.filter((f) => f.label === label)[nth];
    if (!field) throw new Error(`no field labelled ${label}`);
    return __zindleExec.run({ kind: field.kind, ...action, field, fieldId: field.id }, profile);
  }, [label, action, profile, nth]);
}

/**
 * Scans, builds the rule plan without adds and runs every action: [label, ok, method, reason].
 * With `retries`, a failed step is driven once more, as the orchestration's clean-up and check
 * pass would; the retried steps are listed in `retried` of the returned array.
 */
export async function planAndRun(world, profile, { retries = false } = {}) {
  const { out, retried } = await world.evaluate(async ([profile, retries]) => {
    const { fields } = __zindleExec.scan();
    const plan = __zindleCore.buildPlan(fields, profile, { entries: {}, addButtons: {}, buttons: [] });
    const out = [];
    const retried = [];
    for (const a of plan.actions) {
      let r = await __zindleExec.run(a, profile);
      if (!r.ok && retries) {
        retried.push([a.field?.label, r.reason]);
        await __zindleExec.cleanupField();
        r = await __zindleExec.run(a, profile);
      }
      out.push([a.field?.label, r.ok, r.method, r.reason]);
    }
    return { out, retried };
  }, [profile, retries]);
  return Object.assign(out, { retried });
}

export const model = (page) => page.evaluate(() => window.fixture.model());
export const counts = (page) => page.evaluate(() => ({ ...window.fixture.counts }));

/** [label, section, kind, entryIndex, required] of every scanned field, for table comparisons. */
export const brief = (fields) => fields.map((f) => [f.label, f.section, f.kind, f.entryIndex, f.required]);

/** Whether any pop-up list or panel of the libraries is still showing. */
export const openPopups = (page) => page.evaluate(() => [...document.querySelectorAll(
  '.el-popper, .ant-select-dropdown, .ant-picker-dropdown, .arco-trigger-popup, .suggest',
)].filter((p) => { const r = p.getBoundingClientRect(); return r.width > 0 && r.height > 0 && getComputedStyle(p).display !== 'none' && getComputedStyle(p).visibility !== 'hidden'; }).length);

/** The desktop side's part, played with real (trusted) Playwright input at the requested point. */
export function trustedInput(page) {
  return async (entry) => {
    const { op, x, y, key } = entry.params;
    if (op === 'click' || op === 'type') await page.mouse.click(Number(x), Number(y));
    if (op === 'click') return [true, `clicked@${x},${y}`];
    if (op === 'type') {
      const text = decodeURIComponent(entry.fragment.replace(/^t=/, ''));
      await page.waitForTimeout(250);
      await page.keyboard.type(text, { delay: 20 });
      return [true, `typed ${[...text].length} chars`];
    }
    await page.keyboard.press(key);
    return [true, `key ${key}`];
  };
}
