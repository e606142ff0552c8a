export function RequiredLabel({ text }: { text: string }) {
  return (
    <>
      {text} <span className="text-[#ee0000]" aria-hidden>*</span>
    </>
  );
}
