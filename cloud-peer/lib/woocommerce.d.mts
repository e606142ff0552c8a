// Types of the cloud service's WooCommerce link, for the TypeScript tests.
export function variantCode(variant: Record<string, unknown>): string;
