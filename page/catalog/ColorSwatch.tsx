import { safeHex } from './attributes/attributeForm';

/** A round sample of a catalog colour; the stored value reaches the style only as a checked hex colour. */
export function ColorSwatch({ hex, large = false, title }: { hex: unknown; large?: boolean; title?: string }) {
  return (
    <span
      className={`inline-block shrink-0 rounded-full border border-neutral-300 dark:border-neutral-600 ${large ? 'h-8 w-8' : 'h-4 w-4'}`}
      title={title}
      style={{ backgroundColor: safeHex(hex) }}
    />
  );
}
