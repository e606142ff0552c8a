// Client of the desktop host's command bridge. The host serves the page from its own scheme and answers
// commands posted to a second scheme; tests swap the transport for an in-process double.

export const PAGE_SCHEME = 'pelmora';
export const PAGE_HOST = 'app';
export const BRIDGE_ORIGIN = 'pelmora-ipc://localhost';

export type BridgeBody = Record<string, unknown> | Uint8Array;

export interface BridgeRequest {
  command: string;
  body: BridgeBody;
  headers: Record<string, string>;
}

/** Answers the decoded JSON value (or bytes), or rejects with the host's error text. */
export type BridgeTransport = (request: BridgeRequest) => Promise<unknown>;

/** True when the page runs inside the desktop host (its own origin). */
export function isHostOrigin(loc: { protocol: string; host: string } | undefined = globalThis.location): boolean {
  return !!loc && loc.protocol === `${PAGE_SCHEME}:` && loc.host === PAGE_HOST;
}

function jsonOrText(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

async function fetchTransport({ command, body, headers }: BridgeRequest): Promise<unknown> {
  const raw = body instanceof Uint8Array;
  const response = await fetch(`${BRIDGE_ORIGIN}/${encodeURIComponent(command)}`, {
    method: 'POST',
    headers: { 'Content-Type': raw ? 'application/octet-stream' : 'application/json', ...headers },
    body: raw ? (body as Uint8Array<ArrayBuffer>) : JSON.stringify(body),
  });
  const type = response.headers.get('Content-Type') ?? '';
  if (!response.ok) {
    const text = await response.text();
    // The host writes its refusals as JSON, but WebKit hides a custom scheme's answer headers from the page.
    throw type.includes('json') ? JSON.parse(text) : jsonOrText(text);
  }
  if (type.includes('application/octet-stream')) return new Uint8Array(await response.arrayBuffer());
  const text = await response.text();
  return text === '' ? null : JSON.parse(text);
}

let transport: BridgeTransport = fetchTransport;

export function setBridgeTransport(next: BridgeTransport | null): void {
  transport = next ?? fetchTransport;
}

/** Calls a host command: "plugin:<plugin>|<command>" or a bare application command. */
export function invoke<T = unknown>(
  command: string,
  args: BridgeBody = {},
  options: { headers?: Record<string, string> } = {},
): Promise<T> {
  return transport({ command, body: args, headers: options.headers ?? {} }) as Promise<T>;
}

// Channels: the host delivers each message by evaluating window.__pelmoraChannel(id, message).
type ChannelHandler = (message: unknown) => void;
const channels = new Map<number, ChannelHandler>();
let nextChannelId = 1;

declare global {
  interface Window {
    __pelmoraChannel?: (id: number, message: unknown) => void;
  }
}

if (typeof window !== 'undefined') {
  window.__pelmoraChannel = (id, message) => channels.get(id)?.(message);
}

export class Channel<T = unknown> {
  readonly id: number;
  constructor(onMessage: (message: T) => void) {
    this.id = nextChannelId++;
    channels.set(this.id, onMessage as ChannelHandler);
  }
  close(): void {
    channels.delete(this.id);
  }
  /** How a channel travels inside a command's arguments. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}
