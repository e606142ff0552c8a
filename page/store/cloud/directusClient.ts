// The page's only way to the cloud service: base address, bearer tokens, retries on an overloaded
// service, single-flight token renewal, the items interface, file upload, asset addresses and feedback.
import { isDesktopHost } from '../host';
import * as auth from './authCalls';
import {
  API_URL,
  BUILT_IN_GATEWAY_URL,
  DIRECT_FEEDBACK_URL,
  GATEWAY_URL,
  cloudUrlOverride,
} from './cloudSettings';
import { CloudRequestError, isUnavailableStatus } from './cloudFailure';
import { cloudRequestAsked, noteCloudAnswer } from './connection';
import { setHealthCheckBase } from './healthWatch';
import { CACHED_PROFILE_KEY, REFRESH_TOKEN_KEY, TOKEN_KEY, readKey, removeKey, writeKey } from './sessionKeys';

export type CloudRecord = Record<string, unknown>;

export interface RequestOptions {
  method?: string;
  body?: string;
  headers?: Record<string, string>;
  skipAuth?: boolean;
  preserveMeta?: boolean;
}

export interface ItemsQuery {
  filter?: Record<string, unknown> | string;
  sort?: string | string[];
  limit?: number;
  page?: number;
  fields?: string | string[];
  search?: string;
}

export interface PaginatedItems<T = CloudRecord> {
  data: T[];
  meta: { total_count: number; filter_count: number };
}

export { CloudRequestError };

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const RETRY_STEP_MS = 600;
const MAX_RETRIES = 2;
/** A request the service has not answered by then counts as unreachable (a lost network can hang for minutes). */
const REQUEST_TIMEOUT_MS = 30_000;

export function isUuid(value: string): boolean {
  return UUID.test(value);
}

function trimSlashes(url: string): string {
  return url.replace(/\/+$/, '');
}

function resolveBaseUrl(given?: string): string {
  if (given) return trimSlashes(given);
  const override = cloudUrlOverride();
  if (override) return trimSlashes(override);
  if (API_URL || GATEWAY_URL) return trimSlashes(API_URL || GATEWAY_URL);
  if (typeof window === 'undefined') return '/api';
  if (isDesktopHost()) {
    return trimSlashes(GATEWAY_URL || API_URL || BUILT_IN_GATEWAY_URL) || '/api';
  }
  return '/api';
}

/** The cloud service's own web address, when the page talks to one by address (not through "/api"). */
export function cloudServiceAddress(): string {
  const base = resolveBaseUrl();
  return /^https?:\/\/[^/]/i.test(base) ? base : '';
}

/** The error text of a failed answer, as the service words it. */
export function errorText(body: unknown, status: number): string {
  const b = (body ?? {}) as { errors?: { message?: string }[]; error?: unknown; message?: unknown };
  const first = Array.isArray(b.errors) ? b.errors[0]?.message : undefined;
  const text = first ?? b.error ?? b.message;
  return text ? String(text) : `Request failed with status ${status}`;
}

function isOverload(status: number, text: string): boolean {
  const lower = text.toLowerCase();
  return status === 503 || status === 429 || lower.includes('under pressure') || lower.includes('service_unavailable');
}

function isTokenFailure(status: number, text: string): boolean {
  const lower = text.toLowerCase();
  return (
    status === 401 ||
    lower.includes('token expired') ||
    lower.includes('invalid token') ||
    text.includes('TOKEN_EXPIRED') ||
    text.includes('INVALID_TOKEN')
  );
}

function parseBody(text: string): unknown {
  if (text.trim() === '') return {};
  try {
    return JSON.parse(text);
  } catch {
    return { message: text };
  }
}

function joinList(value: string | string[]): string {
  return Array.isArray(value) ? value.join(',') : value;
}

/** Query parameters in the service's order: filter, sort, limit, page, fields, search (meta last). */
export function itemsQueryString(query: ItemsQuery, limit: number, meta?: string): string {
  const params = new URLSearchParams();
  if (query.filter !== undefined && query.filter !== null) {
    params.set('filter', typeof query.filter === 'string' ? query.filter : JSON.stringify(query.filter));
  }
  if (query.sort) params.set('sort', joinList(query.sort));
  params.set('limit', String(query.limit ?? limit));
  if (query.page !== undefined) params.set('page', String(query.page));
  if (query.fields) params.set('fields', joinList(query.fields));
  if (query.search) params.set('search', query.search);
  if (meta) params.set('meta', meta);
  return params.toString();
}

/**
 * One request and its answer's text. No answer (network, timeout) is an unreachable service; an answer
 * tells the header whether the service served it.
 */
async function reach(url: string, init: RequestInit): Promise<{ response: Response; text: string }> {
  let response: Response;
  let text: string;
  const ticket = cloudRequestAsked();
  try {
    const timeout = typeof AbortSignal !== 'undefined' && typeof AbortSignal.timeout === 'function' ? AbortSignal.timeout(REQUEST_TIMEOUT_MS) : undefined;
    response = await fetch(url, timeout ? { ...init, signal: timeout } : init);
    text = await response.text();
  } catch (error) {
    noteCloudAnswer(false, ticket);
    throw new CloudRequestError(`The cloud service could not be reached: ${error instanceof Error ? error.message : String(error)}`, undefined, true);
  }
  noteCloudAnswer(!isUnavailableStatus(response.status), ticket);
  return { response, text };
}

/** Told on the page when the service ends the session (its renewal refused): the page signs out and says so. */
export const SESSION_ENDED_EVENT = 'pelmora_session_ended';

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** A record the service took (`record`, as answered) or no longer holds (`deleted`). */
export type ItemWrite = { collection: string; record: CloudRecord; deleted?: false } | { collection: string; id: string | number; deleted: true };

export class DirectusClient {
  private readonly baseUrl: string;
  private readonly writeListeners = new Set<(write: ItemWrite) => void>();
  private token: string | null;
  isRefreshing = false;
  private renewal: Promise<string | null> | null = null;

  constructor(baseUrl?: string) {
    this.baseUrl = resolveBaseUrl(baseUrl);
    this.token = readKey(TOKEN_KEY);
  }

  getBaseUrl(): string {
    return this.baseUrl || '/api';
  }

  setToken(token: string | null, refreshToken?: string | null): void {
    this.token = token;
    if (token) writeKey(TOKEN_KEY, token);
    else removeKey(TOKEN_KEY);
    if (refreshToken) writeKey(REFRESH_TOKEN_KEY, refreshToken);
    else if (refreshToken === null) removeKey(REFRESH_TOKEN_KEY);
  }

  getToken(): string | null {
    return this.token || readKey(TOKEN_KEY);
  }

  getRefreshToken(): string | null {
    return readKey(REFRESH_TOKEN_KEY);
  }

  /** Ends the cloud session on this device: both tokens and the cached profile go. */
  clearSession(): void {
    this.setToken(null, null);
    removeKey(CACHED_PROFILE_KEY);
  }

  /** The service refused the session (its token and the renewal): it ends here too, and the page is told. */
  private sessionRefused(): void {
    const signedIn = this.getToken() !== null || this.getRefreshToken() !== null || readKey(CACHED_PROFILE_KEY) !== null;
    this.clearSession();
    if (signedIn && typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(SESSION_ENDED_EVENT));
  }

  isAuthPublicEndpoint(path: string): boolean {
    const p = path.trim().toLowerCase();
    return (
      p.startsWith('/auth/login') ||
      p.startsWith('/auth/register') ||
      p.startsWith('/auth/refresh') ||
      p === '/users' ||
      p === '/users/'
    );
  }

  getHeaders(options: RequestOptions = {}, path = ''): Record<string, string> {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    const token = this.getToken();
    if (token && !options.skipAuth && !this.isAuthPublicEndpoint(path)) headers.Authorization = `Bearer ${token}`;
    return headers;
  }

  async request<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
    const p = path.startsWith('/') ? path : `/${path}`;
    try {
      return (await this.send(p, options, 0, false)) as T;
    } catch (error) {
      console.warn(`[API Client] Request failed for ${p}:`, error instanceof Error ? error.message : String(error));
      throw error;
    }
  }

  private async send(path: string, options: RequestOptions, retry: number, repeated: boolean): Promise<unknown> {
    const sentToken = this.getToken();
    const { response, text: answered } = await reach(this.getBaseUrl() + path, {
      method: options.method ?? 'GET',
      body: options.body,
      headers: { ...this.getHeaders(options, path), ...options.headers },
    });
    if (response.status === 204) return {};
    const body = parseBody(answered);
    if (!response.ok) {
      const text = errorText(body, response.status);
      if (isOverload(response.status, text) && retry < MAX_RETRIES) {
        const attempt = retry + 1;
        const delay = attempt * RETRY_STEP_MS;
        console.warn(`[API Client] Server pressure on ${path}, retrying in ${delay}ms (attempt ${attempt}/${MAX_RETRIES})...`);
        await sleep(delay);
        return this.send(path, options, attempt, repeated);
      }
      if (isTokenFailure(response.status, text) && (await this.renewAfterTokenFailure(path, sentToken, repeated))) {
        return this.send(path, options, retry, true);
      }
      throw new CloudRequestError(text, response.status);
    }
    const envelope = body as { data?: unknown; meta?: unknown };
    if (options.preserveMeta && envelope && typeof envelope === 'object' && 'meta' in envelope) return envelope;
    return envelope && typeof envelope === 'object' && 'data' in envelope ? envelope.data : body;
  }

  /** True when the call may be repeated with a fresh token; otherwise the session is ended. */
  private async renewAfterTokenFailure(path: string, sentToken: string | null, repeated: boolean): Promise<boolean> {
    if (this.isAuthPublicEndpoint(path)) {
      this.clearSession();
      return false;
    }
    if (repeated) {
      this.sessionRefused();
      return false;
    }
    if (this.renewal) return !!(await this.renewal);
    const current = this.getToken();
    if (current && current !== sentToken) return true; // another call renewed it meanwhile
    const token = await this.refreshAccessToken();
    if (!token) this.sessionRefused();
    return !!token;
  }

  refreshAccessToken(): Promise<string | null> {
    if (this.renewal) return this.renewal;
    const refreshToken = this.getRefreshToken();
    if (!refreshToken) return Promise.resolve(null);
    this.isRefreshing = true;
    this.renewal = this.renew(refreshToken).finally(() => {
      this.isRefreshing = false;
      this.renewal = null;
    });
    return this.renewal;
  }

  /** Only the service's refusal of the renewal ends the session; without an answer the tokens stay. */
  private async renew(refreshToken: string): Promise<string | null> {
    const { response, text } = await reach(`${this.getBaseUrl()}/auth/refresh`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ refresh_token: refreshToken, mode: 'json' }),
    });
    const body = parseBody(text) as { data?: Record<string, unknown> } & Record<string, unknown>;
    if (!response.ok && isUnavailableStatus(response.status)) throw new CloudRequestError(errorText(body, response.status), response.status);
    const answer = (body.data ?? body) as Record<string, unknown>;
    const token = (answer.access_token ?? answer.token) as string | undefined;
    if (!response.ok || !token) {
      this.setToken(null, null);
      return null;
    }
    this.setToken(token, (answer.refresh_token as string | undefined) ?? refreshToken);
    return token;
  }

  async getItems<T = CloudRecord>(collection: string, query: ItemsQuery = {}): Promise<T[]> {
    const answer = await this.request<unknown>(`/items/${collection}?${itemsQueryString(query, -1)}`);
    if (Array.isArray(answer)) return answer as T[];
    const data = (answer as { data?: unknown } | null)?.data;
    return Array.isArray(data) ? (data as T[]) : [];
  }

  async getPaginatedItems<T = CloudRecord>(collection: string, query: ItemsQuery = {}): Promise<PaginatedItems<T>> {
    const path = `/items/${collection}?${itemsQueryString(query, 25, 'total_count,filter_count')}`;
    const answer = await this.request<unknown>(path, { preserveMeta: true });
    const envelope = (answer ?? {}) as { data?: unknown; meta?: { total_count?: unknown; filter_count?: unknown } };
    const data = (Array.isArray(envelope.data) ? envelope.data : Array.isArray(answer) ? answer : []) as T[];
    const total = Number(envelope.meta?.total_count ?? data.length);
    const filtered = Number(envelope.meta?.filter_count ?? envelope.meta?.total_count ?? data.length);
    return { data, meta: { total_count: total, filter_count: filtered } };
  }

  /** The field added up over every item the filter finds, by the service (`aggregate[sum]`); 0 when none. */
  async sumItems(collection: string, field: string, filter: Record<string, unknown>): Promise<number> {
    const params = new URLSearchParams({ [`aggregate[sum]`]: field, filter: JSON.stringify(filter) });
    const answer = await this.request<unknown>(`/items/${collection}?${params.toString()}`);
    const rows = Array.isArray(answer) ? answer : (answer as { data?: unknown } | null)?.data;
    const first = Array.isArray(rows) ? (rows[0] as { sum?: Record<string, unknown> } | undefined) : undefined;
    // Null when nothing matched (and text, should a field be decimal).
    return Number(first?.sum?.[field] ?? 0) || 0;
  }

  getItemById<T = CloudRecord>(collection: string, id: string | number, fields?: string[]): Promise<T> {
    const query = fields?.length ? `?fields=${encodeURIComponent(fields.join(','))}` : '';
    return this.request<T>(`/items/${collection}/${id}${query}`);
  }

  /** Tells `listener` of every record the service takes or deletes through this client; answers the way to stop. */
  onWrite(listener: (write: ItemWrite) => void): () => void {
    this.writeListeners.add(listener);
    return () => this.writeListeners.delete(listener);
  }

  private told<T>(collection: string, sent: object, answer: T): T {
    if (answer && typeof answer === 'object' && !Array.isArray(answer) && this.writeListeners.size > 0) {
      const owner = (sent as CloudRecord).organization_id;
      const record = { ...(owner !== undefined ? { organization_id: owner } : {}), ...(answer as CloudRecord) };
      for (const listener of this.writeListeners) listener({ collection, record });
    }
    return answer;
  }

  async createItem<T = CloudRecord>(collection: string, record: object): Promise<T> {
    return this.told(collection, record, await this.request<T>(`/items/${collection}`, { method: 'POST', body: JSON.stringify(record) }));
  }

  /** `scope` (a filter) makes the service refuse the change when the stored item is outside it. */
  updateItem<T = CloudRecord>(collection: string, id: string | number, changes: object, scope?: object): Promise<T> {
    const query = scope ? `?filter=${encodeURIComponent(JSON.stringify(scope))}` : '';
    return this.request<T>(`/items/${collection}/${id}${query}`, { method: 'PATCH', body: JSON.stringify(changes) }).then((answer) => this.told(collection, changes, answer));
  }

  async deleteItem(collection: string, id: string | number, scope?: object): Promise<true> {
    const query = scope ? `?filter=${encodeURIComponent(JSON.stringify(scope))}` : '';
    await this.request(`/items/${collection}/${id}${query}`, { method: 'DELETE' });
    for (const listener of this.writeListeners) listener({ collection, id, deleted: true });
    return true;
  }

  /**
   * Deletes a record the caller has just read. The network sends a delete again when a dropped connection
   * lost its answer, and the service refuses the second (forbidden or missing) though the first did the
   * work: a refused record the caller no longer finds is gone. (A record the member may not read looks
   * gone too, so only a record just read is deleted this way.)
   */
  async deleteRead(collection: string, id: string | number, scope?: object): Promise<true> {
    try {
      return await this.deleteItem(collection, id, scope);
    } catch (error) {
      const status = error instanceof CloudRequestError && !error.unreachable ? error.status : undefined;
      if (status !== 403 && status !== 404) throw error;
      if ((await this.getItems(collection, { filter: { id: { _eq: id } }, fields: ['id'], limit: 1 })).length > 0) throw error;
      for (const listener of this.writeListeners) listener({ collection, id, deleted: true });
      return true;
    }
  }

  /** The same change to several records in one request; answers the changed records. */
  async updateItems<T = CloudRecord>(collection: string, keys: ReadonlyArray<string | number>, changes: object): Promise<T[]> {
    if (keys.length === 0) return [];
    const answer = await this.request<unknown>(`/items/${collection}`, { method: 'PATCH', body: JSON.stringify({ keys, data: changes }) });
    const records = (Array.isArray(answer) ? answer : []) as T[];
    for (const record of records) this.told(collection, changes, record);
    return records;
  }

  /** Deletes several records in one request; the service refuses all of them when it may not delete one. */
  async deleteItems(collection: string, keys: ReadonlyArray<string | number>): Promise<void> {
    if (keys.length === 0) return;
    await this.request(`/items/${collection}`, { method: 'DELETE', body: JSON.stringify(keys) });
    for (const listener of this.writeListeners) for (const id of keys) listener({ collection, id, deleted: true });
  }

  /** Multipart upload of one file; no retry and no renewal. */
  async uploadFile(file: Blob, fileName?: string): Promise<CloudRecord> {
    const form = new FormData();
    const name = fileName ?? (file as File).name ?? 'upload';
    form.append('file', new File([file], name, { type: file.type }));
    const token = this.getToken();
    const { response, text } = await reach(`${this.getBaseUrl()}/files`, {
      method: 'POST',
      headers: token ? { Authorization: `Bearer ${token}` } : {},
      body: form,
    });
    let body: Record<string, unknown> | null = null;
    try {
      body = text ? (JSON.parse(text) as Record<string, unknown>) : {};
    } catch {
      body = null;
    }
    if (!response.ok) {
      const message = body ? (body.error ?? body.message ?? errorText(body, response.status)) : response.statusText;
      throw new CloudRequestError(String(message || 'File upload failed'), response.status);
    }
    return ((body?.data ?? body) ?? {}) as CloudRecord;
  }

  getAssetUrl(ref: unknown): string {
    const raw = ref && typeof ref === 'object' ? (ref as { id?: unknown }).id : ref;
    const value = typeof raw === 'string' ? raw.trim() : raw === undefined || raw === null ? '' : String(raw);
    if (!value) return '';
    if (value.startsWith('data:') || /^https?:\/\//i.test(value)) return value;
    if (isUuid(value)) return `${this.getBaseUrl()}/assets/${value}`;
    return '';
  }

  async submitFeedback(feedback: { subject: string; message: string; user_id?: string | null; organization_id?: number }): Promise<unknown> {
    try {
      return await this.request('/feedback', { method: 'POST', body: JSON.stringify(feedback) });
    } catch (first) {
      const text = first instanceof Error ? first.message : String(first);
      console.warn('[DirectusClient] /feedback BFF endpoint failed, attempting direct Directus submission:', text);
      if (!DIRECT_FEEDBACK_URL) throw first;
      return this.submitFeedbackDirect(feedback, first);
    }
  }

  private async submitFeedbackDirect(feedback: { subject: string; message: string; user_id?: string | null; organization_id?: number }, first: unknown) {
    const body: Record<string, unknown> = { subject: feedback.subject, message: feedback.message, status: 'unread' };
    if (feedback.user_id) body.user_id = feedback.user_id;
    const token = this.getToken();
    try {
      const response = await fetch(DIRECT_FEEDBACK_URL, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
        body: JSON.stringify(body),
      });
      if (!response.ok) throw first;
      const answer = parseBody(await response.text()) as { data?: unknown };
      return answer.data ?? answer;
    } catch (error) {
      if (error !== first) console.warn('[DirectusClient] Direct fallback also failed:', String((error as Error)?.message ?? error));
      throw first;
    }
  }

  // Sign-in calls.
  login(email: string, password: string) {
    return auth.login(this, email, password);
  }
  logout() {
    return auth.logout(this);
  }
  getMe() {
    return auth.getMe(this);
  }
  updateMe(changes: CloudRecord) {
    return auth.updateMe(this, changes);
  }
  getOrganizations() {
    return auth.getOrganizations(this);
  }
  resolveUserOrganizations(user: auth.CloudUser) {
    return auth.resolveUserOrganizations(this, user);
  }
  register(input: auth.RegistrationInput) {
    return auth.register(this, input);
  }
  switchOrganization(id: number | string) {
    return auth.switchOrganization(this, id);
  }
  createOrganization(fields: CloudRecord) {
    return auth.createOrganization(this, fields);
  }
}
export const directusClient = new DirectusClient();
setHealthCheckBase(() => directusClient.getBaseUrl());
