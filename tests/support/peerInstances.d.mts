export interface PeerInstances {
  urls: string[];
  shared: string;
  folders: string[];
  stop(): void;
}
export function startPeerInstances(options: {
  count: number;
  database: string;
  redis?: string;
  from?: string;
  env?: Record<string, string>;
}): Promise<PeerInstances>;
