// A log-in card beside the application form is no part of it, however the page draws the card:
// its phone, code, name and password boxes stay empty and its log-in button is never pressed,
// while the form's own fields are filled.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fixturePages, pressFill, model, counts } from './fill-steps.js';
import { CAMPUS_PROFILE as P } from '../fixtures/campus-profile.js';

const FORM = { name: P.name, phone: P.phone, email: P.email, hobby: P.hobby, evaluation: P.evaluation };

describe('log-in cards beside the form', () => {
  const { open } = fixturePages();

  const cases = [
    ['plain HTML', '/login-card-plain/', { ...FORM, 'card-phone': '', 'card-code': '', 'card-name': '', 'card-pwd': '' }],
    ['Naive UI', '/login-card-naive/', { ...FORM, card: { phone: '', code: '' } }],
  ];
  for (const [library, url, want] of cases) {
    it(`${library}: the card stays empty, the form is filled`, async () => {
      const { page, world, hooks } = await open(url);
      await pressFill(page, world, hooks, P);
      assert.deepEqual(await model(page), want);
      assert.deepEqual(await counts(page), { submitClicks: 0, submits: 0 });
    });
  }
});
