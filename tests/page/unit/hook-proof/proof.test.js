import { test } from 'node:test';
import assert from 'node:assert/strict';
import { withProof, isServicePage } from '../../../../src/page/hook-proof/proof.js';

const SERVICE = 'https://svc.example';
const PAGE = 'https://svc.example/jobs/list';

test('only the service\'s hook address gets the proof, after every field and before the fragment', () => {
  const cases = [
    ['/__desktop_hook__?action=hello', '/__desktop_hook__?action=hello&zindle-proof=P'],
    ['/__desktop_hook__', '/__desktop_hook__?zindle-proof=P'],
    ['/__desktop_hook__?', '/__desktop_hook__?zindle-proof=P'],
    ['/__desktop_hook__?a=1&', '/__desktop_hook__?a=1&zindle-proof=P'],
    ['/__desktop_hook__?action=native#%7B%7D', '/__desktop_hook__?action=native&zindle-proof=P#%7B%7D'],
    // A page's own field of the same name comes first, so ours wins.
    ['/__desktop_hook__?zindle-proof=x', '/__desktop_hook__?zindle-proof=x&zindle-proof=P'],
    ['https://SVC.example:443/__desktop_hook__?action=hello', 'https://SVC.example:443/__desktop_hook__?action=hello&zindle-proof=P'],
    // The service's host at another port, or on plain http, is another site.
    ['https://svc.example:8443/__desktop_hook__?action=hello', null],
    ['http://svc.example/__desktop_hook__?action=hello', null],
    ['https://other.example/__desktop_hook__?action=hello', null],
    ['https://a.svc.example/__desktop_hook__?action=hello', null],
    ['/__desktop_hook__x?action=hello', null],
    ['/__profile_hook__?action=hello', null],
    ['/jobs?next=/__desktop_hook__', null],
    ['http://[bad', null],
  ];
  for (const [value, expected] of cases) {
    assert.equal(withProof(value, PAGE, SERVICE, 'P'), expected ?? value, value);
  }
  assert.equal(withProof('/__desktop_hook__', PAGE, SERVICE, 'a b&c'), '/__desktop_hook__?zindle-proof=a%20b%26c');
});

test('a page is the service\'s when its origin is exactly the service\'s', () => {
  assert.equal(isServicePage(new URL('https://svc.example:443/x'), SERVICE), true);
  assert.equal(isServicePage(new URL('https://svc.example:444/x'), SERVICE), false);
  assert.equal(isServicePage(new URL('http://svc.example/x'), SERVICE), false);
  assert.equal(isServicePage(new URL('https://a.svc.example/'), SERVICE), false);
  assert.equal(isServicePage(new URL('data:text/html,x'), SERVICE), false);
});
