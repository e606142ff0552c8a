import { Eye, EyeOff } from 'lucide-react';
import type { ReactNode, Ref } from 'react';
import { Input } from '../ui';

interface PasswordFieldProps {
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  visible: boolean;
  // The repeat field follows the flag of the first one and has no button of its own.
  onToggle?: () => void;
  required?: boolean;
  inputRef?: Ref<HTMLInputElement>;
}

export function PasswordField({ label, value, onChange, placeholder, visible, onToggle, required, inputRef }: PasswordFieldProps) {
  return (
    <div className="relative">
      <Input
        ref={inputRef}
        label={label}
        type={visible ? 'text' : 'password'}
        // Room for the eye button, on the same side in both writing directions.
        style={onToggle ? { paddingInlineEnd: '2.25rem' } : undefined}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder={placeholder}
        required={required}
        autoComplete="current-password"
      />
      {onToggle && (
        <button
          type="button"
          onClick={onToggle}
          aria-label={visible ? 'پنهان کردن رمز عبور' : 'نمایش رمز عبور'}
          className="absolute bottom-2 end-2 rounded p-0.5 text-neutral-400 hover:text-neutral-700"
        >
          {visible ? <EyeOff className="h-4 w-4" aria-hidden /> : <Eye className="h-4 w-4" aria-hidden />}
        </button>
      )}
    </div>
  );
}
