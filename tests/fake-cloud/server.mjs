// A fake of the cloud service's REST interface on 127.0.0.1, for tests and for trying the program by
// hand. Later features add their endpoints through `extraRoutes`; the items interface is generic.
import http from 'node:http';
import { authRoute } from './auth-routes.mjs';
import { ServiceError, parseForm, parseJson, readBody, send, sendData, sendError } from './http.mjs';
import { dataRoute } from './item-routes.mjs';
import { publicCatalogRoute, storefrontSiteRoute } from './public-catalog-routes.mjs';
import { publicCallPath, storefrontSiteDir } from '../../cloud-peer/lib/storefront-site.mjs';
import { restoreRoute } from './restore-routes.mjs';
import { wooCommerceRoute } from './woocommerce-routes.mjs';
import { saleRoute } from './sale-routes.mjs';
import { addMember, addOrganization, addUser, createState, insert, issueTokens, rows } from './state.mjs';

const FAULT_TEXTS = {
  503: ['Under pressure', 'SERVICE_UNAVAILABLE'],
  429: ['Too many requests.', 'REQUESTS_EXCEEDED'],
  401: ['Token expired.', 'TOKEN_EXPIRED'],
};

function pathMatches(pattern, path) {
  if (pattern instanceof RegExp) return pattern.test(path);
  return path === pattern || path.startsWith(pattern.endsWith('/') ? pattern : `${pattern}/`) || path.startsWith(`${pattern}?`);
}

function takeFault(state, method, path) {
  const fault = state.faults.find((f) => pathMatches(f.path, path) && (!f.method || f.method === method) && f.times > 0);
  if (fault?.skip > 0) {
    fault.skip -= 1;
    return undefined;
  }
  if (fault) fault.times -= 1;
  return fault;
}

function sessionOf(state, req) {
  const header = req.headers.authorization ?? '';
  const token = header.startsWith('Bearer ') ? header.slice(7) : null;
  if (!token) return { token: null };
  const entry = state.accessTokens.get(token);
  if (!entry) return { token, error: new ServiceError(401, 'Invalid token.', 'INVALID_TOKEN') };
  if (entry.expired) return { token, error: new ServiceError(401, 'Token expired.', 'TOKEN_EXPIRED') };
  const user = state.users.find((u) => u.id === entry.userId);
  if (!user) return { token, error: new ServiceError(401, 'Invalid token.', 'INVALID_TOKEN') };
  return { token, user, activeOrgId: entry.activeOrgId };
}

function record(state, entry) {
  state.requests.push(entry);
  state.waiters = state.waiters.filter((w) => (w.test(entry) ? (w.resolve(entry), false) : true));
}

async function handle(state, extraRoutes, req, res) {
  const url = new URL(req.url ?? '/', 'http://fake');
  // The storefront page's calls under "/api" are the public catalog's own, as on the peer.
  const own = publicCallPath(url.pathname);
  if (own !== null) url.pathname = own;
  const path = url.pathname.replace(/\/+$/, '') || '/';
  const method = req.method ?? 'GET';
  if (method === 'OPTIONS') return send(res, 204);
  const buffer = await readBody(req);
  const json = (req.headers['content-type'] ?? '').includes('application/json');
  if (path.startsWith('/__control/')) return controlRoute(state, path.slice('/__control/'.length), buffer, res);
  const session = sessionOf(state, req);
  record(state, { method, path, query: url.search, token: session.token, body: json ? safeJson(buffer) : null });
  const fault = state.down ? { network: true } : takeFault(state, method, path);
  if (fault?.network && !fault.afterWrite) return req.socket.destroy();
  if (fault && !fault.afterWrite) {
    const [text, code] = FAULT_TEXTS[fault.status] ?? ['Fault', 'FAULT'];
    return sendError(res, fault.status, fault.message ?? text, code);
  }
  try {
    const requireSession = () => {
      if (session.error) throw session.error;
      if (!session.user) throw new ServiceError(403, "You don't have permission to access this.", 'FORBIDDEN');
      return session;
    };
    const call = {
      method,
      path,
      params: url.searchParams,
      body: json ? parseJson(buffer) : {},
      form: () => parseForm(req, buffer),
      session: session.user ? session : null,
      requireSession,
      address: req.socket.remoteAddress ?? '',
      raw: buffer,
      headers: req.headers,
    };
    // The service's health check, open to anyone, as Directus answers it.
    let answer = method === 'GET' && path === '/server/ping' ? { raw: 'pong', type: 'text/html; charset=utf-8' } : undefined;
    for (const route of extraRoutes) answer ??= await route(state, call);
    answer ??= await storefrontSiteRoute(state, call, url.pathname);
    answer ??= await publicCatalogRoute(state, call);
    answer ??= await wooCommerceRoute(state, call);
    answer ??= await saleRoute(state, call);
    answer ??= await restoreRoute(state, call);
    answer ??= authRoute(state, call) ?? (await dataRoute(state, call));
    // The request did its work, and the caller never hears of it (the program stopped meanwhile).
    if (fault?.afterWrite) return req.socket.destroy();
    if (!answer) return sendError(res, 404, `Route ${path} doesn't exist.`, 'ROUTE_NOT_FOUND');
    if (answer.status === 204) return send(res, 204);
    if (answer.raw) return send(res, answer.status ?? 200, answer.raw, answer.type, answer.headers);
    return sendData(res, answer.data, answer.meta);
  } catch (error) {
    if (error instanceof ServiceError) return sendError(res, error.status, error.message, error.code, error.extensions);
    return sendError(res, 500, String(error?.message ?? error), 'INTERNAL_SERVER_ERROR');
  }
}

function safeJson(buffer) {
  try {
    return buffer.length ? JSON.parse(buffer.toString('utf8')) : null;
  } catch {
    return null;
  }
}

function createControl(state) {
  return {
    state,
    /**
     * Fails matching requests: { path (prefix or RegExp), method?, status?: 503|429|401|…, network?, message?, times? };
     * with `afterWrite` the request is carried out and then its connection dropped; `skip` lets that many
     * matching requests through first.
     */
    fail(fault) {
      state.faults.push({ times: Infinity, ...fault });
    },
    clearFaults() {
      state.faults = [];
    },
    /** Every request fails at the network level while the service is down. */
    setDown(down) {
      state.down = down;
    },
    setOption(name, value) {
      state.options[name] = value;
    },
    addUser: (fields) => addUser(state, fields),
    addOrganization: (fields, ownerId) => addOrganization(state, fields, ownerId),
    addMember: (orgId, userId, role, status) => addMember(state, orgId, userId, role, status),
    seed: (collection, records) => records.map((r) => insert(state, collection, r)),
    items: (collection) => rows(state, collection),
    signIn(email) {
      const user = state.users.find((u) => u.email === email);
      if (!user) throw new Error(`no user ${email}`);
      return issueTokens(state, user.id);
    },
    expireAccessTokens() {
      for (const entry of state.accessTokens.values()) entry.expired = true;
    },
    get requests() {
      return state.requests;
    },
    requestsTo(path, method) {
      return state.requests.filter((r) => pathMatches(path, r.path) && (!method || r.method === method));
    },
    clearRequests() {
      state.requests = [];
    },
    /** Resolves with the first request (from now on) that passes the test. */
    waitForRequest(test) {
      return new Promise((resolve) => state.waiters.push({ test, resolve }));
    },
    files: state.files,
  };
}

const HTTP_CONTROL = ['fail', 'clearFaults', 'setDown', 'setOption', 'addUser', 'addOrganization', 'addMember', 'seed', 'items', 'expireAccessTokens', 'clearRequests'];

function controlRoute(state, op, buffer, res) {
  const control = createControl(state);
  if (op === 'requests') return sendData(res, state.requests);
  if (!HTTP_CONTROL.includes(op)) return sendError(res, 404, `Unknown control ${op}`, 'ROUTE_NOT_FOUND');
  try {
    const args = buffer.length ? JSON.parse(buffer.toString('utf8')) : [];
    return sendData(res, control[op](...(Array.isArray(args) ? args : [args])) ?? null);
  } catch (error) {
    return sendError(res, 400, String(error?.message ?? error), 'INVALID_PAYLOAD');
  }
}

/** Starts the fake on 127.0.0.1 (port 0: any free port). */
export async function startFakeCloud({ port = 0, host = '127.0.0.1', extraRoutes = [], storefrontDir = storefrontSiteDir() } = {}) {
  const state = createState();
  state.storefrontDir = storefrontDir;
  const server = http.createServer((req, res) => {
    handle(state, extraRoutes, req, res).catch((error) => sendError(res, 500, String(error), 'INTERNAL_SERVER_ERROR'));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  const url = `http://${host}:${address.port}`;
  const stop = () =>
    new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(() => resolve());
    });
  return { url, control: createControl(state), stop };
}
