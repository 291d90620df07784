// The price of one model call in yuan, for evaluating usage records; the page itself shows the
// cost the native side reports.
import { PRICE } from './constants.js';

export function costCny(usage, offPeak, prices = PRICE) {
  const n = (v) => Number(v) || 0;
  const uncached = Math.max(0, n(usage?.in) - n(usage?.hit));
  const dollars = (uncached * prices.in_miss + n(usage?.hit) * prices.in_hit + n(usage?.out) * prices.out) / 1e6;
  const yuan = dollars * prices.usd_cny;
  return offPeak ? yuan / 2 : yuan;
}
