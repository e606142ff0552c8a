// A TCP proxy between one program and the service that can take the service away or cut connections at
// random moments: `open` passes everything, `down` refuses every connection (the service is away), and
// `cutting` passes but drops a connection now and then, either before a request reaches the service or
// after the service has answered and before the answer reaches the program (the request landed, its answer
// is lost). Cuts are counted, so a run can say how many fell.
import { createServer, connect, type Server, type Socket } from 'node:net';
import { freePort } from '../../tests/support/freePort.mjs';

export type ProxyMode = 'open' | 'down' | 'cutting';

export interface CutProxy {
  url: string;
  mode: ProxyMode;
  /** Answers lost after the service had the request, and requests dropped before it. */
  readonly cuts: { answers: number; requests: number };
  stop(): Promise<void>;
}

/** Chances per chunk in `cutting`: an answer lost, a request dropped before it lands. */
const CUT_ANSWER = 0.12;
const CUT_REQUEST = 0.04;

export async function startCutProxy(target: string): Promise<CutProxy> {
  const upstream = new URL(target);
  const sockets = new Set<Socket>();
  const cuts = { answers: 0, requests: 0 };
  const proxy = { mode: 'open' as ProxyMode };
  const server: Server = createServer((client) => {
    sockets.add(client);
    client.on('close', () => sockets.delete(client));
    client.on('error', () => undefined);
    if (proxy.mode === 'down') {
      client.destroy();
      return;
    }
    const service = connect(Number(upstream.port), upstream.hostname);
    sockets.add(service);
    service.on('close', () => {
      sockets.delete(service);
      client.destroy();
    });
    service.on('error', () => client.destroy());
    client.on('close', () => service.destroy());
    const cut = () => {
      client.destroy();
      service.destroy();
    };
    client.on('data', (chunk) => {
      if (proxy.mode === 'down') return cut();
      if (proxy.mode === 'cutting' && Math.random() < CUT_REQUEST) {
        cuts.requests += 1;
        return cut();
      }
      service.write(chunk);
    });
    service.on('data', (chunk) => {
      if (proxy.mode === 'down') return cut();
      if (proxy.mode === 'cutting' && Math.random() < CUT_ANSWER) {
        cuts.answers += 1;
        return cut();
      }
      client.write(chunk);
    });
  });
  const port = await freePort();
  await new Promise<void>((done) => server.listen(port, '127.0.0.1', done));
  return {
    url: `http://127.0.0.1:${port}`,
    get mode() {
      return proxy.mode;
    },
    set mode(mode: ProxyMode) {
      proxy.mode = mode;
      // Taking the service away also ends the connections the program keeps open.
      if (mode === 'down') for (const s of sockets) s.destroy();
    },
    cuts,
    stop: () =>
      new Promise<void>((done) => {
        for (const s of sockets) s.destroy();
        server.close(() => done());
      }),
  };
}
