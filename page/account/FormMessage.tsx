// The line an account dialog shows over its form: what went wrong (read out at once) or what was saved.
import { CircleAlert, CircleCheck } from 'lucide-react';

const LOOKS = {
  error: 'border-red-200 bg-red-50 text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300',
  success: 'border-green-200 bg-green-50 text-green-700 dark:border-green-900 dark:bg-green-950 dark:text-green-300',
};

export function FormMessage({ tone, text }: { tone: keyof typeof LOOKS; text: string }) {
  if (!text) return null;
  const Icon = tone === 'error' ? CircleAlert : CircleCheck;
  return (
    <p role={tone === 'error' ? 'alert' : 'status'} className={`flex items-center gap-2 rounded-lg border p-3 text-sm ${LOOKS[tone]}`}>
      <Icon className="h-4 w-4 shrink-0" aria-hidden />
      {text}
    </p>
  );
}
