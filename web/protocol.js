// The messages between the page and its Worker, each an object with a
// `type` of those below. Every request carries an `id`, which its answer
// repeats; the Worker answers requests one at a time, in the order they
// came, each once the module is ready.
//
// Page to Worker:
//   start     {module}            the module, gzip-compressed, as base64 text
//   command   {id, command, fields}  'payment' | 'principal'; fields:
//                                 [[control id, UTF-8 bytes], ...], every edit
//   schedule  {id, plan}          plan: {part name: text} (web/schedule_job.h)
//   check     {id, plan}          the same plan's four texts, checked only
//   borrow    {id, parts}         parts: {part name: text} (web/borrow_job.h)
//   answer    {id, parts}         the count or the rate (web/answers_job.h)
// Worker to page:
//   ready     {marks}             the module runs; marks: [[name, ms since the
//                                 page's time origin], ...] of the Worker's steps
//   written   {id, writes}        a command's writes, [[id, UTF-8 bytes], ...]
//                                 in the order it made them
//   scheduled {id, answer, csv}   answer: the module's JSON, parsed; csv: the
//                                 CSV's bytes, or null
//   checked   {id, answer}        answer: the module's JSON of the check, parsed
//   borrowed  {id, answer}        answer: the module's JSON, parsed
//   answered  {id, answer}        answer: the module's JSON, parsed
//   failed    {id, message}       the request (or, without id, the start) failed
export const kMessage = Object.freeze({
  start: 'start',
  command: 'command',
  schedule: 'schedule',
  check: 'check',
  borrow: 'borrow',
  answer: 'answer',
  ready: 'ready',
  written: 'written',
  scheduled: 'scheduled',
  checked: 'checked',
  borrowed: 'borrowed',
  answered: 'answered',
  failed: 'failed',
});

// The commands a command request may name.
export const kCommands = Object.freeze(['payment', 'principal']);
