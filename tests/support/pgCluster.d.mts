export interface PostgresCluster {
  port: number;
  folder: string;
  url(database: string): string;
  createDatabase(name: string): string;
  stop(): void;
}
export function postgresBin(): string;
export function startPostgresCluster(): Promise<PostgresCluster>;
