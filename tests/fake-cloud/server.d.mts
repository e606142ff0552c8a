// Types of the fake cloud service for the TypeScript tests.
export interface FakeRequest {
  method: string;
  path: string;
  query: string;
  token: string | null;
  body: unknown;
}

export interface Fault {
  path: string | RegExp;
  method?: string;
  status?: number;
  network?: boolean;
  /** The request is carried out, then its connection dropped: the caller never hears that it landed. */
  afterWrite?: boolean;
  /** Matching requests let through before the fault starts. */
  skip?: number;
  message?: string;
  times?: number;
}

export type FakeRecord = Record<string, unknown> & { id: number };

export interface FakeCall {
  method: string;
  path: string;
  params: URLSearchParams;
  body: Record<string, unknown>;
  session: { token: string; user: Record<string, unknown> & { id: string } } | null;
  requireSession(): { token: string; user: Record<string, unknown> & { id: string } };
}

export type ExtraRoute = (
  state: unknown,
  call: FakeCall,
) => Promise<{ data?: unknown; meta?: unknown; status?: number } | undefined> | { data?: unknown; status?: number } | undefined;

export interface FakeControl {
  fail(fault: Fault): void;
  clearFaults(): void;
  setDown(down: boolean): void;
  setOption(name: 'loginAnswersProfile' | 'leakOtherOrganizations', value: boolean): void;
  addUser(fields: Record<string, unknown> & { email: string; password: string }): Record<string, unknown> & { id: string; email: string };
  addOrganization(fields: Record<string, unknown>, ownerId?: string): FakeRecord;
  addMember(orgId: number, userId: string, role?: string, status?: string): FakeRecord;
  seed(collection: string, records: Record<string, unknown>[]): FakeRecord[];
  items(collection: string): FakeRecord[];
  signIn(email: string): { access_token: string; refresh_token: string };
  expireAccessTokens(): void;
  readonly requests: FakeRequest[];
  requestsTo(path: string | RegExp, method?: string): FakeRequest[];
  clearRequests(): void;
  waitForRequest(test: (request: FakeRequest) => boolean): Promise<FakeRequest>;
  files: Map<string, { bytes: Uint8Array; type: string; filename: string }>;
}

export interface FakeCloud {
  url: string;
  control: FakeControl;
  stop(): Promise<void>;
}

export function startFakeCloud(options?: {
  port?: number;
  host?: string;
  extraRoutes?: ExtraRoute[];
  /** The built storefront page served at "/c/<slug>" (dist-storefront/ by default). */
  storefrontDir?: string;
}): Promise<FakeCloud>;
