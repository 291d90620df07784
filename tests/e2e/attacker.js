// An attacker's web servers for the end-to-end tests: pages on loopback hosts of their own (and
// on the service's host at another port), and a record of every request that reaches them, so
// that a test can see whatever the user's data an attack got out.
import { createServer } from 'node:http';
import { createServer as createTcpServer } from 'node:net';

/**
 * Starts one server per host in `hosts` (each on a free port). `makePages(origins)`, with every
 * server's origin by its host, gives the table of pages: a path maps to an HTML string or to a
 * function (url) => { status, headers, body } | string. Every request is recorded, with its
 * body, in `requests`; a path without a page is answered 204.
 */
export async function startAttacker(hosts, makePages) {
  const requests = [];
  const origins = {};
  const servers = [];
  let pages = {};
  for (const host of hosts) {
    const server = createServer((req, res) => {
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', () => {
        const url = new URL(req.url, `http://${req.headers.host}`);
        requests.push({ host, method: req.method, path: url.pathname, query: url.search, body: Buffer.concat(chunks).toString('latin1') });
        const page = pages[url.pathname];
        const answer = typeof page === 'function' ? page(url) : page;
        if (answer === undefined) {
          res.writeHead(204);
          res.end();
          return;
        }
        const { status = 200, headers = { 'content-type': 'text/html; charset=utf-8' }, body = '' } =
          typeof answer === 'string' ? { body: answer } : answer;
        res.writeHead(status, { 'cache-control': 'no-store', ...headers });
        res.end(body);
      });
    });
    await new Promise((resolve) => server.listen(0, host, resolve));
    origins[host] = `http://${host}:${server.address().port}`;
    servers.push(server);
  }
  pages = makePages(origins);
  return {
    origins,
    requests,
    /** The bodies of the requests to that path, in order. */
    posted: (path) => requests.filter((r) => r.path === path).map((r) => r.body),
    close: () => Promise.all(servers.map((s) => new Promise((resolve) => { s.closeAllConnections(); s.close(resolve); }))),
  };
}

/** A server on `host` that takes connections and never answers: a page sent there never arrives. */
export async function startBlackHole(host) {
  const sockets = new Set();
  const server = createTcpServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => {});
  });
  await new Promise((resolve) => server.listen(0, host, resolve));
  return {
    origin: `http://${host}:${server.address().port}`,
    connections: () => sockets.size,
    close: () => new Promise((resolve) => {
      for (const s of sockets) s.destroy();
      server.close(resolve);
    }),
  };
}
