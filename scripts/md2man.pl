#!/usr/bin/perl
# Makes a man page from one of the Markdown pages in docs/, so that the page and the man page
# cannot drift apart. Only the Markdown those pages use is understood:
#   # name(section) -- summary      the title (NAME), first line
#   ## Heading / ### Heading        a section (upper-cased) / a subsection
#   paragraphs, "-" and "1." lists (nested by indenting), ``` fenced code, pipe tables,
#   `code`, *emphasis*, **strong**, [text](link) and <!-- comments -->.
# A list item that starts with code spans and a colon ("- `-o`, `--output FILE`: ...") is
# written as a tagged paragraph, the way man pages list options.
#
#   perl md2man.pl [--version TEXT] [--output PAGE.1] PAGE.md      (default: standard output)
# Plain Perl, no modules beyond strict and warnings: it runs wherever dpkg does.
use strict;
use warnings;

my ($version, $output) = ('', '');
while (@ARGV >= 2 && $ARGV[0] =~ /^--(version|output)$/) {
    my $option = shift @ARGV;
    ($option eq '--version' ? $version : $output) = shift @ARGV;
}
die "usage: md2man.pl [--version TEXT] [--output PAGE.1] PAGE.md\n" unless @ARGV == 1;
my $source = $ARGV[0];
open(my $in, '<:raw', $source) or die "md2man.pl: cannot open $source: $!\n";
my $text = do { local $/; <$in> };
close $in;
utf8::decode($text) or die "md2man.pl: $source is not UTF-8\n";
$text =~ s/<!--.*?-->//gs;
my @lines = split /\n/, $text, -1;

# Written in ASCII: every other character goes out as a groff escape.
my @out;

# Characters outside ASCII as groff's Unicode escapes, so that the page reads the same
# whatever the input encoding groff assumes.
sub unicode_escapes {
    my ($s) = @_;
    $s =~ s/([^\x00-\x7f])/sprintf('\\[u%04X]', ord $1)/ge;
    return $s;
}

sub code_text {
    my ($s) = @_;
    $s =~ s/\\/\\e/g;
    $s =~ s/-/\\-/g;
    return unicode_escapes($s);
}

# Inline markup to roff fonts. Bold and emphasis may span code spans, so the font state runs
# across the pieces.
sub inline {
    my ($s) = @_;
    my ($bold, $italic) = (0, 0);
    my $font = sub { $bold && $italic ? '\\f(BI' : $bold ? '\\fB' : $italic ? '\\fI' : '\\fR' };
    my $result = '';
    for my $piece (split /(`[^`]*`)/, $s) {
        if ($piece =~ /^`(.*)`$/s) {
            $result .= '\\fB' . code_text($1) . $font->();
            next;
        }
        $piece =~ s/\\/\\e/g;
        $piece =~ s{\[([^\]]+)\]\(([^)\s]+)\)}{
            my ($label, $target) = ($1, $2);
            $target =~ /^[a-z]+:/ ? "$label <$target>" : $label
        }ge;
        my $converted = '';
        for my $part (split /(\*\*|\*)/, $piece) {
            if ($part eq '**') {
                $bold = !$bold;
                $converted .= $font->();
            } elsif ($part eq '*') {
                $italic = !$italic;
                $converted .= $font->();
            } else {
                $converted .= $part;
            }
        }
        $result .= unicode_escapes($converted);
    }
    $result .= '\\fR' if $bold || $italic;
    return $result;
}

# A text line for roff: no leading blanks, and a leading '.' or '\'' is not a request.
sub text_line {
    my ($s) = @_;
    $s =~ s/^\s+//;
    $s = "\\&$s" if $s =~ /^['.]/;
    return $s;
}

sub emit_text {
    my ($s) = @_;
    push @out, text_line($_) for split /\n/, inline($s);
}

sub table_cells {
    my ($row) = @_;
    $row =~ s/^\s*\|//;
    $row =~ s/\|\s*$//;
    $row =~ s/\\\|/\x01/g;
    return map { my $c = $_; $c =~ s/\x01/|/g; $c =~ s/^\s+|\s+$//g; $c } split /\|/, $row, -1;
}

sub emit_table {
    my @rows = @_;
    my @header = table_cells(shift @rows);
    shift @rows if @rows && $rows[0] =~ /^\s*\|?\s*:?-+/;
    my $columns = @header;
    push @out, '.PP', '.TS', 'tab(@);',
        join(' ', ('lb') x $columns), join(' ', ('l') x ($columns - 1), 'lx') . '.';
    for my $row ([@header], map { [table_cells($_)] } @rows) {
        my @cells = @$row;
        die "md2man.pl: $source: a table row has " . @cells . " cells, its header $columns\n"
            if @cells != $columns;
        push @out, join('@', map { my $c = inline($_); $c =~ s/@/\\[at]/g;
                                   "T{\n" . text_line($c) . "\nT}" } @cells);
    }
    push @out, '.TE';
}

my ($name, $section, $summary);
my $title = shift @lines;
if (defined $title && $title =~ /^#\s+(\S+)\((\d)\)\s+--\s+(.*)$/) {
    ($name, $section, $summary) = ($1, $2, $3);
} else {
    die "md2man.pl: $source: the first line must be '# name(section) -- summary'\n";
}
push @out, q('\" t), sprintf('.TH "%s" "%s" "" "%s" "User Commands"', uc $name, $section,
                             $version eq '' ? 'Kestrome' : "Kestrome $version");
push @out, '.nh', '.ad l';
push @out, '.SH NAME', code_text($name) . ' \\- ' . inline($summary);

# The open list levels, outermost first: the indent of each level's markers and of its text.
my (@marker_indents, @text_indents);
sub close_level {
    pop @marker_indents;
    pop @text_indents;
    push @out, '.RE' if @marker_indents;
}
# Closes the levels whose text is indented deeper than a line at `indent`.
sub close_lists_deeper_than {
    my ($indent) = @_;
    close_level() while @text_indents && $text_indents[-1] > $indent;
}

my $i = 0;
while ($i < @lines) {
    my $line = $lines[$i];
    if ($line =~ /^\s*$/) {
        $i++;
        next;
    }
    if ($line =~ /^(\s*)```/) {
        my $fence_indent = length $1;
        close_lists_deeper_than($fence_indent);
        push @out, @marker_indents ? '.IP' : '.PP';
        push @out, '.RS 4', '.nf';
        $i++;
        while ($i < @lines && $lines[$i] !~ /^\s*```/) {
            my $code = $lines[$i];
            $code =~ s/^ {0,$fence_indent}// if $fence_indent > 0;
            $code = code_text($code);
            $code = "\\&$code" if $code =~ /^['.]/ || $code eq '';
            push @out, $code;
            $i++;
        }
        die "md2man.pl: $source: a code block is not closed\n" if $i >= @lines;
        push @out, '.fi', '.RE';
        $i++;
        next;
    }
    if ($line =~ /^(#{2,4})\s+(.*)$/) {
        close_lists_deeper_than(-1);
        my ($level, $heading) = (length $1, $2);
        push @out, ($level == 2 ? '.SH ' : '.SS ') . '"' .
            inline($level == 2 ? uc $heading : $heading) . '"';
        $i++;
        next;
    }
    if ($line =~ /^#/) {
        die "md2man.pl: $source: a heading other than ## to #### after the title: $line\n";
    }
    if ($line =~ /^\s*\|/) {
        close_lists_deeper_than(-1);
        my @rows;
        push @rows, $lines[$i++] while $i < @lines && $lines[$i] =~ /^\s*\|/;
        emit_table(@rows);
        next;
    }
    if ($line =~ /^(\s*)([-*+]|\d+[.)])\s+(.*)$/) {
        my ($indent, $marker, $first) = (length $1, $2, $3);
        close_level() while @marker_indents && $marker_indents[-1] > $indent;
        my $text_indent = $indent + length($marker) + 1;
        if (@marker_indents && $marker_indents[-1] == $indent) {
            $text_indents[-1] = $text_indent;
        } else {
            push @out, '.RS' if @marker_indents;
            push @marker_indents, $indent;
            push @text_indents, $text_indent;
        }
        my $item = $first;
        $i++;
        while ($i < @lines && $lines[$i] !~ /^\s*$/ && $lines[$i] !~ /^\s*([-*+]|\d+[.)])\s/ &&
               $lines[$i] !~ /^\s*(```|\||#)/) {
            $item .= "\n" . $lines[$i++];
        }
        if ($item =~ /^((?:`[^`]+`)(?:,\s*`[^`]+`)*):\s+(.*)$/s) {
            push @out, '.TP';
            emit_text($1);
            emit_text($2);
        } else {
            push @out, $marker =~ /^\d/ ? ".IP $marker 4" : '.IP \\(bu 2';
            emit_text($item);
        }
        next;
    }
    # A paragraph, or more text of the list item above it after a blank line.
    my $indent = ($line =~ /^(\s*)/)[0];
    close_lists_deeper_than(length $indent);
    push @out, @marker_indents ? '.IP' : '.PP';
    my $paragraph = $line;
    $i++;
    while ($i < @lines && $lines[$i] !~ /^\s*$/ && $lines[$i] !~ /^\s*(```|\||#)/ &&
           $lines[$i] !~ /^\s*([-*+]|\d+[.)])\s/) {
        $paragraph .= "\n" . $lines[$i++];
    }
    emit_text($paragraph);
}

my $page = join('', map { "$_\n" } @out);
if ($output eq '') {
    print $page;
} else {
    # Written whole under another name first, so that a failed run leaves no half page.
    open(my $file, '>:raw', "$output.tmp") or die "md2man.pl: cannot write $output.tmp: $!\n";
    print $file $page or die "md2man.pl: cannot write $output.tmp: $!\n";
    close $file or die "md2man.pl: cannot write $output.tmp: $!\n";
    rename "$output.tmp", $output or die "md2man.pl: cannot rename $output.tmp: $!\n";
}
