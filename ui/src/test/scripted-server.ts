// Test support: a real HTTP server on loopback whose answers a test scripts
// per path, and which remembers every request it received.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface SeenRequest {
  method: string;
  path: string;
  headers: IncomingMessage['headers'];
  body: string;
}

export type ScriptedAnswer = { status: number; body?: unknown } | 'hang';

export interface ScriptedServer {
  /** Base URL ending in "/api". */
  base: string;
  seen: SeenRequest[];
  /** Answer for "METHOD /path" (path without "/api"); unscripted requests get 404. */
  answer(route: string, answer: ScriptedAnswer | ((request: SeenRequest) => ScriptedAnswer)): void;
  reset(): void;
  close(): Promise<void>;
}

export async function startScriptedServer(): Promise<ScriptedServer> {
  const routes = new Map<string, ScriptedAnswer | ((request: SeenRequest) => ScriptedAnswer)>();
  const seen: SeenRequest[] = [];
  const hanging: ServerResponse[] = [];
  const server: Server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (c: Buffer) => chunks.push(c));
    req.on('end', () => {
      const path = (req.url ?? '').replace(/^\/api/, '').split('?')[0];
      const request = { method: req.method ?? '', path, headers: req.headers, body: Buffer.concat(chunks).toString() };
      seen.push(request);
      const script = routes.get(`${request.method} ${path}`);
      const answer = typeof script === 'function' ? script(request) : (script ?? { status: 404, body: { detail: 'not_found' } });
      if (answer === 'hang') {
        hanging.push(res);
        return;
      }
      if (answer.body === undefined) {
        res.writeHead(answer.status);
        res.end();
      } else {
        res.writeHead(answer.status, { 'Content-Type': 'application/json' });
        res.end(typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body));
      }
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  return {
    base: `http://127.0.0.1:${(server.address() as AddressInfo).port}/api`,
    seen,
    answer: (route, answer) => routes.set(route, answer),
    reset() {
      routes.clear();
      seen.length = 0;
    },
    async close() {
      for (const res of hanging) res.destroy();
      server.closeAllConnections();
      await new Promise((done) => server.close(done));
    },
  };
}
