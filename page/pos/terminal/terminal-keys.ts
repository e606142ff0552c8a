// The terminal's keys and the figures of its cash panel, kept apart from the screen so both can be checked
// on their own.

export interface TerminalKeyState {
  /** A shared dialog is open over the terminal: it takes Escape itself. */
  dialogOpen: boolean;
  cartLines: number;
  isSaving: boolean;
}

export type TerminalKeyEffect = { prevent: boolean; action: 'close' | 'submit' | null };

const IGNORED: TerminalKeyEffect = { prevent: false, action: null };

/** What a key does while the terminal is open, whichever element has the focus. */
export function terminalKeyEffect(key: string, state: TerminalKeyState): TerminalKeyEffect {
  if (key === 'Escape') return state.dialogOpen ? IGNORED : { prevent: true, action: 'close' };
  // F9 never reaches the platform (it would reload or open its tools), even when there is nothing to submit.
  if (key === 'F9') return { prevent: true, action: state.cartLines > 0 && !state.isSaving ? 'submit' : null };
  return IGNORED;
}

const STEPS = [50_000, 100_000, 500_000, 1_000_000] as const;

/** The cash a customer is likely to hand over: the exact total, then the total rounded up to each note step. */
export function cashPresets(total: number): Array<{ step: number | null; amount: number }> {
  const exact = Number.isFinite(total) && total > 0 ? total : 0;
  return [{ step: null, amount: exact }, ...STEPS.map((step) => ({ step, amount: Math.ceil(exact / step) * step }))];
}
