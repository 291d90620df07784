// The stand-in service for the browser tests of the AI aids: started on loopback addresses of its
// own, logged in, and playing the native plan service's part for the engine's "ai-plan" requests
// (plans, cache stores and agent steps) the way its proxy channel forwards them.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { answerRequests, PAGE_DIR } from './harness.js';

const HOSTS = { service: '127.0.0.51', employer: '127.0.0.52', careers: '127.0.0.53' };

/** Starts the stand-in: { child, origin, cookie, events(), stop() }. */
export async function startStandin() {
  const bin = process.env.ZINDLE_STANDIN || path.join(PAGE_DIR, '..', 'standin', 'zindle_standin');
  const child = spawn(bin, [
    '--host-service', HOSTS.service, '--host-employer', HOSTS.employer, '--host-careers', HOSTS.careers, '--port', '0',
  ], { stdio: ['ignore', 'pipe', 'pipe'] });
  const origin = await new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    const check = () => {
      const port = /service http:\/\/[^:]+:(\d+)\//.exec(err);
      if (out.includes('standin ready\n') && port) resolve(`http://${HOSTS.service}:${port[1]}`);
    };
    child.stdout.on('data', (d) => { out += d; check(); });
    child.stderr.on('data', (d) => { err += d; check(); });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`zindle_standin exited ${code}: ${err}`)));
  });
  const login = await fetch(`${origin}/login`, {
    method: 'POST', body: 'user=demo', headers: { 'content-type': 'application/x-www-form-urlencoded' }, redirect: 'manual',
  });
  const cookie = login.headers.get('set-cookie').split(';')[0];
  return {
    child,
    origin,
    cookie,
    events: async () => (await fetch(`${origin}/__standin/events`)).json(),
    mode: (body) => fetch(`${origin}/__standin/mode`, { method: 'POST', body: JSON.stringify(body) }),
    stop() {
      child.removeAllListeners('exit');
      child.kill('SIGTERM');
    },
  };
}

const SERVER_PATHS = { plan: '/api/v1/fill/plan', step: '/api/v1/fill/step' };
const SERVER_BODIES = {
  plan: (r) => ({ outline: r.outline, schema: r.schema }),
  step: (r) => ({ field: r.field, goal: r.goal, obs: r.obs, history: r.history }),
};
const ANSWER_MEMBERS = { plan: 'plan', step: 'action' };

/** The native service's answer to one request: the stand-in's plan or step, or its failure. */
export async function serviceAnswer(standin, request) {
  if (request.op === 'cache-put') return { ok: true };
  const res = await fetch(standin.origin + SERVER_PATHS[request.op], {
    method: 'POST',
    headers: { cookie: standin.cookie, 'content-type': 'application/json' },
    body: JSON.stringify(SERVER_BODIES[request.op](request)),
  });
  const answer = await res.json().catch(() => ({}));
  if (!res.ok) return { ok: false, msg: answer.error || `服务器 HTTP ${res.status}` };
  return {
    ok: true, cached: false, text: JSON.stringify(answer[ANSWER_MEMBERS[request.op]]), model: answer.model, usage: answer.usage, cost_cny: 0.001, ms: 5,
  };
}

/**
 * Answers every "ai-plan" request of the page from now on through the stand-in, into the engine's
 * world. Returns { requests (the decoded requests), stop }.
 */
export function answerAi(hooks, world, standin) {
  const requests = [];
  const desk = answerRequests(hooks, 'ai-plan', async (entry) => {
    const request = JSON.parse(decodeURIComponent(entry.fragment));
    requests.push(request);
    const reply = await serviceAnswer(standin, request);
    await world.evaluate(`window.__zindleAiDone(${Number(entry.params.id)}, ${JSON.stringify(reply)})`);
  });
  return { requests, stop: desk.stop };
}
