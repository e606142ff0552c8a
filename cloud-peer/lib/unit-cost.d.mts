// Types of the shared unit-cost rule.
export function storedNumber(value: unknown): number | undefined;
export function storedUnitCost(variant: Record<string, unknown> | null | undefined): number | undefined;
