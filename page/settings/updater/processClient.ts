// The host's restart command; loaded when an installed update asks for it.
import { invoke } from '../../platform/bridge';

export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}
