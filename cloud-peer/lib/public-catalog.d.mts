// Types of the purchase-request window for the page's tests.
export declare const INQUIRY_LIMITS: Readonly<{ windowMs: number; perAddress: number; perShop: number }>;
export declare function inquiryLimiter(
  limits?: { windowMs: number; perAddress: number; perShop: number },
  clock?: () => number,
): { take(address: string, organizationId: number): void };
