// The terminal's clock: the local time to the second and the local calendar day, in the interface's digits
// and calendar.
import { useEffect, useState } from 'react';
import { formatDate, toPersianDigits } from '../../i18n';
import { localDayOf } from '../../i18n/calendarDay';

const TICK_MS = 1000;
const two = (n: number) => String(n).padStart(2, '0');

export function clockTexts(now: Date, persian: boolean): { time: string; date: string } {
  const time = `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
  const day = localDayOf(now);
  return { time: persian ? toPersianDigits(time, true) : time, date: formatDate(`${day.year}-${two(day.month)}-${two(day.day)}`, persian) };
}

export function useTerminalClock(persian: boolean): { time: string; date: string } {
  const [texts, setTexts] = useState({ time: '', date: '' });
  useEffect(() => {
    const tick = () => setTexts(clockTexts(new Date(), persian));
    tick();
    const timer = setInterval(tick, TICK_MS);
    return () => clearInterval(timer);
  }, [persian]);
  return texts;
}
