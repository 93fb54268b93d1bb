<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>BatchHabits</name>
    <message>
        <source>無法建立檔案 %1：%2</source>
        <translation>Cannot create file %1: %2</translation>
    </message>
    <message>
        <source>這些結果是在表格重新載入之前算出的，不是表格中現有各列的結果。</source>
        <translation>The results were computed before the grid was loaded again; they are not the results of the rows now in the grid.</translation>
    </message>
    <message>
        <source>第 %1 至 %2 列沒有結果</source>
        <translation>rows %1 to %2 have no line</translation>
    </message>
    <message>
        <source>第 %1 列沒有結果</source>
        <translation>row %1 has no line</translation>
    </message>
    <message>
        <source>結果清單停在第 %1 列，該列計算失敗；%2。</source>
        <translation>The result list stops at row %1, where the computation failed; %2.</translation>
    </message>
    <message>
        <source>仍要儲存這份清單嗎？</source>
        <translation>Save the list anyway?</translation>
    </message>
    <message>
        <source>文字檔 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>Excel 用的 CSV，逗號分隔，UTF-8 (*.csv)</source>
        <translation>CSV for Excel, comma-separated, UTF-8 (*.csv)</translation>
    </message>
    <message>
        <source>儲存結果</source>
        <translation>Save results</translation>
    </message>
    <message>
        <source>所有檔案 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>貼上</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>剪貼簿中沒有可載入的文字</source>
        <translation>The clipboard holds no text to load</translation>
    </message>
    <message>
        <source>儲存結果…</source>
        <translation>Save results…</translation>
    </message>
    <message>
        <source>全部複製</source>
        <translation>Copy all</translation>
    </message>
</context>
<context>
    <name>BatchPage</name>
    <message>
        <source>第 %1 行：NUL 位元組之後的文字未讀取</source>
        <translation>Line %1: Text after a NUL byte was not read</translation>
    </message>
</context>
<context>
    <name>FileDrop</name>
    <message>
        <source>一次只能拖放一個點位檔；拖放了 %1 項</source>
        <translation>Drop one point file at a time; %1 items were dropped</translation>
    </message>
    <message>
        <source>只能載入本機上的檔案：%1</source>
        <translation>Only a file on this computer can be loaded: %1</translation>
    </message>
</context>
<context>
    <name>JobMessages</name>
    <message>
        <source>%1 不是有效的數值</source>
        <translation>%1 is not a valid floating point value</translation>
    </message>
    <message>
        <source>：小數逗號不會讀取，小數點是 &apos;.&apos;</source>
        <translation>: decimal commas are not read; the decimal point is '.'</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 不是有效的緯度</source>
        <translation>'%1' is not a valid latitude</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 不是有效的經度</source>
        <translation>'%1' is not a valid longitude</translation>
    </message>
    <message>
        <source>：同時有正負號與半球字母</source>
        <translation>: it has both a sign and a hemisphere letter</translation>
    </message>
    <message>
        <source>：最後一段之前就有小數</source>
        <translation>: it has decimals before its last part</translation>
    </message>
    <message>
        <source>：分為 60 以上</source>
        <translation>: it has minutes of 60 or more</translation>
    </message>
    <message>
        <source>：秒為 60 以上</source>
        <translation>: it has seconds of 60 or more</translation>
    </message>
    <message>
        <source>：在應為緯度之處有半球字母 %1</source>
        <translation>: it has the hemisphere letter %1 where a latitude is expected</translation>
    </message>
    <message>
        <source>：在應為經度之處有半球字母 %1</source>
        <translation>: it has the hemisphere letter %1 where a longitude is expected</translation>
    </message>
    <message>
        <source>分帶 %1 既不是 119 也不是 121</source>
        <translation>zone %1 is neither 119 nor 121</translation>
    </message>
    <message>
        <source>有個引號欄位到檔案結尾仍未結束</source>
        <translation>a quoted field is not closed before the end of the file</translation>
    </message>
    <message>
        <source>這一行有不合 Big5 的位元組</source>
        <translation>the line holds bytes that are not valid Big5</translation>
    </message>
    <message>
        <source>這一行有不合 UTF-16 的位元組</source>
        <translation>the line holds bytes that are not valid UTF-16</translation>
    </message>
    <message>
        <source>這一行有不合 UTF-8 的位元組</source>
        <translation>the line holds bytes that are not valid UTF-8</translation>
    </message>
    <message>
        <source>這一行有不合 UTF-8 但合於 Big5 的位元組；檔案若是 Big5，請以 --encoding big5 再轉換一次</source>
        <translation>the line holds bytes that are not valid UTF-8 but are valid Big5; if the file is Big5, convert it again with --encoding big5</translation>
    </message>
    <message>
        <source>這一列只有 %1 個欄位，缺少第 %2 欄</source>
        <translation>the row has %1 fields; column %2 is missing</translation>
    </message>
    <message>
        <source>第 %1 欄沒有值</source>
        <translation>no value in column %1</translation>
    </message>
    <message>
        <source>NUL 位元組之後的文字未讀取</source>
        <translation>Text after a NUL byte was not read</translation>
    </message>
    <message>
        <source>欄位 &apos;%1&apos; 寫的是 TWD97，但 FROM 把值當作 TWD67 讀取；值若是 TWD97，FROM 請選 twd97</source>
        <translation>column '%1' names TWD97, but FROM reads the values as TWD67; if they are TWD97, give FROM twd97</translation>
    </message>
    <message>
        <source>欄位 &apos;%1&apos; 寫的是 TWD67，但 FROM 把值當作 TWD97 讀取；值若是 TWD67，FROM 請選 twd67</source>
        <translation>column '%1' names TWD67, but FROM reads the values as TWD97; if they are TWD67, give FROM twd67</translation>
    </message>
    <message>
        <source>緯度 %1 超出範圍 (%2 至 %3)</source>
        <translation>Latitude %1 is out of range (%2 to %3)</translation>
    </message>
    <message>
        <source>中央經線 %1 超出範圍 (%2 至 %3)</source>
        <translation>Central meridian %1 is out of range (%2 to %3)</translation>
    </message>
    <message>
        <source>三參數 dX %1 超出範圍 (%2 至 %3)</source>
        <translation>Shift dX %1 is out of range (%2 to %3)</translation>
    </message>
    <message>
        <source>三參數 dY %1 超出範圍 (%2 至 %3)</source>
        <translation>Shift dY %1 is out of range (%2 to %3)</translation>
    </message>
    <message>
        <source>三參數 dZ %1 超出範圍 (%2 至 %3)</source>
        <translation>Shift dZ %1 is out of range (%2 to %3)</translation>
    </message>
    <message>
        <source>經度 %1 距中央經線 %3 超過 %2 度</source>
        <translation>Longitude %1 lies more than %2 degrees from the central meridian %3</translation>
    </message>
    <message>
        <source>北坐標 %1 超過極點</source>
        <translation>Northing %1 lies beyond the pole</translation>
    </message>
    <message>
        <source>無效的浮點運算</source>
        <translation>Invalid floating point operation</translation>
    </message>
    <message>
        <source>浮點運算除以零</source>
        <translation>Floating point division by zero</translation>
    </message>
    <message>
        <source>浮點運算溢位</source>
        <translation>Floating point overflow</translation>
    </message>
    <message>
        <source>Big5 無法表示 %1：寫成 &apos;?&apos;；--output-encoding utf-8 可保留</source>
        <translation>Big5 cannot hold %1: written as '?'; --output-encoding utf-8 keeps it</translation>
    </message>
    <message>
        <source>Big5 無法表示 %1：都寫成 &apos;?&apos;；--output-encoding utf-8 可保留</source>
        <translation>Big5 cannot hold %1: written as '?'; --output-encoding utf-8 keeps them</translation>
    </message>
    <message>
        <source>；Big5 無法表示 %1：寫成 &apos;?&apos;；--output-encoding utf-8 可保留</source>
        <translation>; Big5 cannot hold %1: written as '?'; --output-encoding utf-8 keeps it</translation>
    </message>
    <message>
        <source>；Big5 無法表示 %1：都寫成 &apos;?&apos;；--output-encoding utf-8 可保留</source>
        <translation>; Big5 cannot hold %1: written as '?'; --output-encoding utf-8 keeps them</translation>
    </message>
    <message numerus="yes">
        <source>%n 點的 E 大於 1000000 m 而 N 小於它 (第一個在第 %1 行)：E 與 N 似乎對調了 (TM2 的行先寫 E)</source>
        <translation>
            <numerusform>%n point has an easting above 1000000 m and a northing below it (first on line %1): easting and northing look swapped (TM2 lines give the easting first)</numerusform>
            <numerusform>%n points have an easting above 1000000 m and a northing below it (first on line %1): easting and northing look swapped (TM2 lines give the easting first)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個當作 TM2 讀取的點兩個值都在 -180 與 180 之間 (第一個在第 %1 行)：似乎是經緯度；經緯度請用 -i lonlat</source>
        <translation>
            <numerusform>%n point read as TM2 has both values between -180 and 180 (first on line %1): they look like longitude and latitude; for those give -i lonlat</numerusform>
            <numerusform>%n points read as TM2 have both values between -180 and 180 (first on line %1): they look like longitude and latitude; for those give -i lonlat</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 行以整數開頭，其後兩個值像是 TM2 的 E 與 N (第一個在第 %1 行)：讀作 E、N 與高程；第一個值若是點號，請用 --columns 2,3</source>
        <translation>
            <numerusform>%n line starts with a whole number and then two values that look like TM2 easting and northing (first on line %1): read as easting, northing and height; if the first is a point number, give --columns 2,3</numerusform>
            <numerusform>%n lines start with a whole number and then two values that look like TM2 easting and northing (first on line %1): read as easting, northing and height; if the first is a point number, give --columns 2,3</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 點距台灣、澎湖、金門及馬祖超過 50 公里 (第一個在第 %1 行)；請檢查 FROM、TO、-i 與 -m</source>
        <translation>
            <numerusform>%n point lies more than 50 km from Taiwan, Penghu, Kinmen and Matsu (first on line %1); check FROM, TO, -i and -m</numerusform>
            <numerusform>%n points lie more than 50 km from Taiwan, Penghu, Kinmen and Matsu (first on line %1); check FROM, TO, -i and -m</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 點距所用的中央經線超過經度 1.5 度 (第一個在第 %1 行)；澎湖、金門及馬祖用 -m 119 (經緯度輸入也可用 -m auto)</source>
        <translation>
            <numerusform>%n point lies more than 1.5 degrees of longitude from the central meridian in use (first on line %1); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude input)</numerusform>
            <numerusform>%n points lie more than 1.5 degrees of longitude from the central meridian in use (first on line %1); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude input)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 點位於澎湖、金門或馬祖，卻以另一個分帶轉換 (第一個在第 %1 行)；澎湖、金門及馬祖用 -m 119 (經緯度輸入也可用 -m auto)</source>
        <translation>
            <numerusform>%n point lies in Penghu, Kinmen or Matsu but was converted on another zone (first on line %1); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude input)</numerusform>
            <numerusform>%n points lie in Penghu, Kinmen or Matsu but were converted on another zone (first on line %1); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude input)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 點位於台灣，卻以另一個分帶轉換 (第一個在第 %1 行)；台灣用 -m 121 (經緯度輸入也可用 -m auto)</source>
        <translation>
            <numerusform>%n point lies in Taiwan but was converted on another zone (first on line %1); Taiwan uses -m 121 (or -m auto for longitude/latitude input)</numerusform>
            <numerusform>%n points lie in Taiwan but were converted on another zone (first on line %1); Taiwan uses -m 121 (or -m auto for longitude/latitude input)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>-m auto 把 %n 點投影在 119 分帶、%1 點在 121 分帶，而單純的行無法分辨；請用 --columns 1,2 --append 加上各點的分帶</source>
        <translation>
            <numerusform>-m auto projected %n point on zone 119 and %1 on zone 121, and plain lines cannot say which is which; give --columns 1,2 --append to add each point's zone</numerusform>
            <numerusform>-m auto projected %n points on zone 119 and %1 on zone 121, and plain lines cannot say which is which; give --columns 1,2 --append to add each point's zone</numerusform>
        </translation>
    </message>
    <message>
        <source>無法開啟檔案 %1</source>
        <translation>Cannot open file %1</translation>
    </message>
    <message>
        <source>無法開啟檔案 %1：%2</source>
        <translation>Cannot open file %1: %2</translation>
    </message>
    <message>
        <source>無法建立檔案 %1：%2</source>
        <translation>Cannot create file %1: %2</translation>
    </message>
    <message>
        <source>無法讀取檔案 %1：%2</source>
        <translation>Cannot read file %1: %2</translation>
    </message>
    <message>
        <source>無法寫入檔案 %1：%2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>無法寫入檔案 %1</source>
        <translation>Cannot write file %1</translation>
    </message>
    <message>
        <source>輸出檔 %1 也是輸入檔 %2</source>
        <translation>output file %1 is also input file %2</translation>
    </message>
    <message>
        <source>輸出檔 %1 也是 --transform 的參數檔 %2</source>
        <translation>output file %1 is also the --transform file %2</translation>
    </message>
    <message>
        <source>已取消：輸出檔未寫入</source>
        <translation>cancelled: the output was not written</translation>
    </message>
    <message>
        <source>%1 只在 grs67 與 twd97 之間轉換，不含 wgs84</source>
        <translation>%1 converts between grs67 and twd97 only, not wgs84</translation>
    </message>
    <message>
        <source>%1 在 grs67 與 twd97 之間轉換，不在同一基準之內</source>
        <translation>%1 converts between grs67 and twd97, not within one datum</translation>
    </message>
    <message>
        <source>%1 用於 TM2 坐標：請勿用 -i lonlat 與 -t lonlat</source>
        <translation>%1 works on TM2 coordinates: leave out -i lonlat and -t lonlat</translation>
    </message>
    <message>
        <source>%1 適用於中央經線 %2 (請用 -m %2)</source>
        <translation>%1 holds on central meridian %2 (give -m %2)</translation>
    </message>
    <message>
        <source>%1 的兩個坐標網都須用中央經線 %2 (請勿用 --target-meridian)</source>
        <translation>%1 holds on central meridian %2 for both grids (leave out --target-meridian)</translation>
    </message>
    <message>
        <source>%1 沒有可寫出的轉換階段 (請勿用 --stages)</source>
        <translation>%1 has no chain stages to write (leave out --stages)</translation>
    </message>
    <message>
        <source>%1 連結 grs67 與 wgs84 或 twd97：FROM 或 TO 必須是 grs67</source>
        <translation>%1 links grs67 with wgs84 or twd97: FROM or TO must be grs67</translation>
    </message>
    <message>
        <source>%1 連結 grs67 與 wgs84 或 twd97，不在同一基準之內</source>
        <translation>%1 links grs67 with wgs84 or twd97, not within one datum</translation>
    </message>
</context>
<context>
    <name>PointGridModel</name>
    <message>
        <source>只能載入一般檔案；%1 是資料夾</source>
        <translation>Only a regular file can be loaded; %1 is a folder</translation>
    </message>
    <message>
        <source>只能載入一般檔案；%1 是裝置、管道或通訊端</source>
        <translation>Only a regular file can be loaded; %1 is a device, a pipe or a socket</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>語言 (&amp;L):</source>
        <translation>&amp;Language:</translation>
    </message>
    <message>
        <source>下次開啟視窗時生效</source>
        <translation>Takes effect the next time the window opens</translation>
    </message>
</context>
<context>
    <name>TablePage</name>
    <message>
        <source>無法轉換的列要怎麼寫入輸出檔</source>
        <translation>How rows that cannot be converted are written to the output file</translation>
    </message>
    <message>
        <source>保留原樣 (預設)</source>
        <translation>Keep as they are (default)</translation>
    </message>
    <message>
        <source>清空坐標欄</source>
        <translation>Empty the coordinate fields</translation>
    </message>
    <message>
        <source>略去該列</source>
        <translation>Leave the row out</translation>
    </message>
    <message>
        <source>失敗的列(&amp;B):</source>
        <translation>Failed rows (&amp;B):</translation>
    </message>
    <message>
        <source>無法轉換的列預設照原樣寫入，坐標未經轉換：例如 TWD97 之間的一列 TWD67 仍是 TWD67。每一列失敗都列在下方的訊息中。</source>
        <translation>Rows that cannot be converted are written as they were by default, their coordinates unconverted: a TWD67 row among TWD97 rows stays TWD67. Every failed row is listed in the messages below.</translation>
    </message>
    <message>
        <source>貼上的列存在暫存檔，關閉視窗後即刪除，下列指令無法在別處重跑；請先把這些列存成檔案：</source>
        <translation>The pasted rows are in a temporary file, removed when the window closes, so the command below cannot be run again elsewhere; save the rows to a file first:</translation>
    </message>
    <message>
        <source>轉換尚未結束。要取消轉換並關閉視窗嗎？原有的輸出檔保持原樣。</source>
        <translation>The conversion has not finished. Cancel it and close the window? The existing output file is kept as it was.</translation>
    </message>
    <message>
        <source>上次轉換的點</source>
        <translation>the points of the last run</translation>
    </message>
    <message>
        <source>預覽的前 %1 列</source>
        <translation>the first %1 rows of the preview</translation>
    </message>
    <message>
        <source>要轉換的表格 (CSV、TSV、文字檔) 或圖層檔 (.shp .gpkg .geojson …)；也可把檔案拖到本頁，或在本頁按 Ctrl+V 貼上試算表的列</source>
        <translation>The table (CSV, TSV, text file) or layer file (.shp .gpkg .geojson …) to convert; a file can also be dropped on this page, or spreadsheet rows pasted with Ctrl+V</translation>
    </message>
    <message>
        <source>開啟(&amp;O)…</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <source>選擇要轉換的檔案</source>
        <translation>Choose the file to convert</translation>
    </message>
    <message>
        <source>輸入檔(&amp;I):</source>
        <translation>&amp;Input file:</translation>
    </message>
    <message>
        <source>欄位的分隔字元 (預設為偵測所得)</source>
        <translation>The character between fields (by default the one detected)</translation>
    </message>
    <message>
        <source>空白</source>
        <translation>Blanks</translation>
    </message>
    <message>
        <source>第一列是否為欄位名稱 (預設為偵測所得)</source>
        <translation>Whether the first row names the fields (by default as detected)</translation>
    </message>
    <message>
        <source>有標題列</source>
        <translation>Header row</translation>
    </message>
    <message>
        <source>無標題列</source>
        <translation>No header row</translation>
    </message>
    <message>
        <source>檔案的文字編碼 (預設為偵測所得)</source>
        <translation>The file's text encoding (by default the one detected)</translation>
    </message>
    <message>
        <source>分隔(&amp;D):</source>
        <translation>&amp;Delimiter:</translation>
    </message>
    <message>
        <source>標題(&amp;H):</source>
        <translation>&amp;Header:</translation>
    </message>
    <message>
        <source>編碼(&amp;E):</source>
        <translation>&amp;Encoding:</translation>
    </message>
    <message>
        <source>第一個坐標 (E、經度) 所在的欄</source>
        <translation>The column of the first coordinate (E, longitude)</translation>
    </message>
    <message>
        <source>第二個坐標 (N、緯度) 所在的欄</source>
        <translation>The column of the second coordinate (N, latitude)</translation>
    </message>
    <message>
        <source>高程所在的欄 (可不選)</source>
        <translation>The column of the height (optional)</translation>
    </message>
    <message>
        <source>坐標欄(&amp;C):</source>
        <translation>&amp;Coordinates:</translation>
    </message>
    <message>
        <source>第二坐標(&amp;N):</source>
        <translation>Seco&amp;nd coordinate:</translation>
    </message>
    <message>
        <source>高程(&amp;V):</source>
        <translation>Height (&amp;V):</translation>
    </message>
    <message>
        <source>檔案預覽</source>
        <translation>File preview</translation>
    </message>
    <message>
        <source>檔案開頭的幾列，坐標欄以粗體標題表示</source>
        <translation>The file's first rows; the coordinate columns have bold headers</translation>
    </message>
    <message>
        <source>檔案中坐標的坐標系統</source>
        <translation>The coordinate system of the file's coordinates</translation>
    </message>
    <message>
        <source>要轉換成的坐標系統</source>
        <translation>The coordinate system to convert to</translation>
    </message>
    <message>
        <source>auto (依各圖層的坐標系統)</source>
        <translation>auto (each layer's own coordinate system)</translation>
    </message>
    <message>
        <source>從(&amp;F):</source>
        <translation>&amp;From:</translation>
    </message>
    <message>
        <source>到(&amp;T):</source>
        <translation>&amp;To:</translation>
    </message>
    <message>
        <source>GRS67 (TWD67) 與其他基準之間的轉換方式</source>
        <translation>How to transform between GRS67 (TWD67) and the other datums</translation>
    </message>
    <message>
        <source>參數列的三參數 (預設)</source>
        <translation>The parameter bar's shift (default)</translation>
    </message>
    <message>
        <source>三參數 %1 (%2)</source>
        <translation>Shift %1 (%2)</translation>
    </message>
    <message>
        <source>平面轉換公式 (plane4)</source>
        <translation>Plane transformation formula (plane4)</translation>
    </message>
    <message>
        <source>參數檔 (PARAMS)</source>
        <translation>Parameter file (PARAMS)</translation>
    </message>
    <message>
        <source>轉換(&amp;R):</source>
        <translation>T&amp;ransformation:</translation>
    </message>
    <message>
        <source>kestrome-convert fit 所寫的參數檔</source>
        <translation>A parameter file written by kestrome-convert fit</translation>
    </message>
    <message>
        <source>選擇參數檔</source>
        <translation>Choose the parameter file</translation>
    </message>
    <message>
        <source>參數檔(&amp;P):</source>
        <translation>&amp;Parameter file:</translation>
    </message>
    <message>
        <source>各列 TM2 坐標的中央經線 (119 或 121) 所在的欄</source>
        <translation>The column holding each row's TM2 central meridian (119 or 121)</translation>
    </message>
    <message>
        <source>分帶欄(&amp;Z):</source>
        <translation>&amp;Zone column:</translation>
    </message>
    <message>
        <source>經緯度的寫法</source>
        <translation>How longitude and latitude are written</translation>
    </message>
    <message>
        <source>度 (121.5)</source>
        <translation>Degrees (121.5)</translation>
    </message>
    <message>
        <source>度分 (121°30′)</source>
        <translation>Degrees and minutes (121°30′)</translation>
    </message>
    <message>
        <source>度分秒 (121°30′0″)</source>
        <translation>Degrees, minutes and seconds (121°30′0″)</translation>
    </message>
    <message>
        <source>角度(&amp;A):</source>
        <translation>&amp;Angles:</translation>
    </message>
    <message>
        <source>緯度在前(&amp;L) (讀與寫)</source>
        <translation>&amp;Latitude first (read and written)</translation>
    </message>
    <message>
        <source>經緯度的欄位順序是緯度、經度；預設依標題列的欄名</source>
        <translation>The fields hold latitude, then longitude; by default as the header's names say</translation>
    </message>
    <message>
        <source>結果加在列尾(&amp;K) (保留原坐標)</source>
        <translation>Results at the end of the row (&amp;K) (the coordinates kept)</translation>
    </message>
    <message>
        <source>勾選：轉換結果成為新的欄位；不勾：以結果取代原坐標</source>
        <translation>Checked: the results become new fields; unchecked: the results replace the coordinates</translation>
    </message>
    <message>
        <source>輸出檔的文字編碼</source>
        <translation>The output file's text encoding</translation>
    </message>
    <message>
        <source>與輸入相同</source>
        <translation>As the input</translation>
    </message>
    <message>
        <source>UTF-8 含 BOM (Excel)</source>
        <translation>UTF-8 with BOM (Excel)</translation>
    </message>
    <message>
        <source>輸出編碼(&amp;U):</source>
        <translation>O&amp;utput encoding:</translation>
    </message>
    <message>
        <source>轉換結果寫入的檔案 (預設在輸入檔旁)</source>
        <translation>The file the results are written to (by default beside the input)</translation>
    </message>
    <message>
        <source>另存(&amp;S)…</source>
        <translation>&amp;Save As…</translation>
    </message>
    <message>
        <source>選擇輸出檔</source>
        <translation>Choose the output file</translation>
    </message>
    <message>
        <source>轉換(&amp;G)</source>
        <translation>Convert (&amp;G)</translation>
    </message>
    <message>
        <source>在背景執行下方的指令</source>
        <translation>Runs the command below in the background</translation>
    </message>
    <message>
        <source>取消(&amp;X)</source>
        <translation>Cancel (&amp;X)</translation>
    </message>
    <message>
        <source>停止轉換；原有的輸出檔保持原樣</source>
        <translation>Stops the conversion; the old output file stays as it was</translation>
    </message>
    <message>
        <source>轉換進度</source>
        <translation>Conversion progress</translation>
    </message>
    <message>
        <source>已讀取的輸入</source>
        <translation>The input read so far</translation>
    </message>
    <message>
        <source>輸出檔(&amp;W):</source>
        <translation>Output file (&amp;W):</translation>
    </message>
    <message>
        <source>轉換訊息</source>
        <translation>Conversion messages</translation>
    </message>
    <message>
        <source>無法轉換的列或圖徵，及其行號或 FID</source>
        <translation>The rows or features that could not be converted, with their line or FID</translation>
    </message>
    <message>
        <source>本頁執行的指令；可選取複製，在終端機執行得到相同的輸出</source>
        <translation>The command this page runs; copied and run in a terminal, it writes the same output</translation>
    </message>
    <message>
        <source>指令(&amp;M):</source>
        <translation>Co&amp;mmand:</translation>
    </message>
    <message>
        <source>表格轉換正在進行，請在結束後再使用這個檔案</source>
        <translation>A table conversion is running; use the file when it has ended</translation>
    </message>
    <message>
        <source>無法開啟檔案 %1</source>
        <translation>Cannot open file %1</translation>
    </message>
    <message>
        <source>第 %1 欄</source>
        <translation>Column %1</translation>
    </message>
    <message>
        <source>(無)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>圖層</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>坐標系統</source>
        <translation>Coordinate system</translation>
    </message>
    <message>
        <source>圖徵數</source>
        <translation>Features</translation>
    </message>
    <message>
        <source>開啟表格或圖層檔</source>
        <translation>Open a table or layer file</translation>
    </message>
    <message>
        <source>表格 (*.csv *.txt *.tsv *.dat)</source>
        <translation>Tables (*.csv *.txt *.tsv *.dat)</translation>
    </message>
    <message>
        <source>圖層 (*.shp *.gpkg *.geojson *.json *.kml *.dxf *.gml *.fgb *.sqlite)</source>
        <translation>Layers (*.shp *.gpkg *.geojson *.json *.kml *.dxf *.gml *.fgb *.sqlite)</translation>
    </message>
    <message>
        <source>所有檔案 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>輸出檔</source>
        <translation>Output file</translation>
    </message>
    <message>
        <source>請先選擇要轉換的檔案</source>
        <translation>Choose the file to convert first</translation>
    </message>
    <message>
        <source>請先選擇輸出檔</source>
        <translation>Choose the output file first</translation>
    </message>
    <message>
        <source>輸出檔 %1 就是輸入檔本身，請另選一個</source>
        <translation>The output file %1 is the input itself; choose another</translation>
    </message>
    <message>
        <source>輸出檔 %1 已存在，要取代它嗎？</source>
        <translation>The output file %1 exists; replace it?</translation>
    </message>
    <message>
        <source>轉換中…</source>
        <translation>Converting…</translation>
    </message>
    <message>
        <source>警告: </source>
        <translation>warning: </translation>
    </message>
    <message>
        <source>圖層 %1 圖徵 %2: %3</source>
        <translation>Layer %1, feature %2: %3</translation>
    </message>
    <message>
        <source>第 %1 行第 %2 欄: %3</source>
        <translation>Line %1, field %2: %3</translation>
    </message>
    <message>
        <source>第 %1 行: %2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>已取消：原有的輸出檔保持原樣</source>
        <translation>Cancelled: the old output file stays as it was</translation>
    </message>
    <message>
        <source>… 另有 %1 則訊息未列出</source>
        <translation>… %1 more messages not listed</translation>
    </message>
    <message>
        <source>未轉換 (結束狀態 2)：</source>
        <translation>Not converted (exit status 2): </translation>
    </message>
    <message numerus="yes">
        <source>%n 列已轉換</source>
        <translation>
            <numerusform>%n row converted</numerusform>
            <numerusform>%n rows converted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>，%n 列失敗</source>
        <translation>
            <numerusform>, %n failed</numerusform>
            <numerusform>, %n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個圖徵失敗</source>
        <translation>
            <numerusform>%n feature failed</numerusform>
            <numerusform>%n features failed</numerusform>
        </translation>
    </message>
    <message>
        <source>圖層已轉換</source>
        <translation>Layers converted</translation>
    </message>
    <message numerus="yes">
        <source>，%n 則警告</source>
        <translation>
            <numerusform>, %n warning</numerusform>
            <numerusform>, %n warnings</numerusform>
        </translation>
    </message>
    <message>
        <source>，結束狀態 %1</source>
        <translation>, exit status %1</translation>
    </message>
    <message>
        <source>無法為貼上的列建立暫存資料夾</source>
        <translation>Cannot make a temporary folder for the pasted rows</translation>
    </message>
    <message>
        <source>無法把貼上的列寫入 %1</source>
        <translation>Cannot write the pasted rows to %1</translation>
    </message>
</context>
<context>
    <name>kestrome::FitPlot</name>
    <message>
        <source>殘差圖</source>
        <translation>Residual plot</translation>
    </message>
    <message>
        <source>共同點在 TWD97 TM2 平面上的位置，殘差以箭頭表示，依標示的倍數放大；離群點為紅色。滑鼠滾輪或 +/-：縮放；按兩下：顯示全部。</source>
        <translation>The common points on the TWD97 TM2 plane with their residuals as arrows, exaggerated as stated; outliers in red. Mouse wheel or +/-: zoom; double click: show all.</translation>
    </message>
    <message>
        <source>箭頭：殘差 × %1</source>
        <translation>Arrows: residuals × %1</translation>
    </message>
    <message>
        <source>尚未擬合。</source>
        <translation>No fit yet.</translation>
    </message>
    <message>
        <source>%1 點，箭頭為殘差的 %2 倍。</source>
        <translation>%1 points, arrows at %2 times their residuals.</translation>
    </message>
    <message>
        <source>離群點：%1。</source>
        <translation> Outlier: %1.</translation>
    </message>
</context>
<context>
    <name>kestrome::FitSheet</name>
    <message>
        <source>shift3：地心平移 dX dY dZ（同參數設定）</source>
        <translation>shift3: geocentric shift dX dY dZ (as the parameter bar&apos;s)</translation>
    </message>
    <message>
        <source>helmert7：七參數，坐標框架旋轉</source>
        <translation>helmert7: seven parameters, coordinate frame</translation>
    </message>
    <message>
        <source>plane4：TM2 平面上的相似轉換</source>
        <translation>plane4: similarity on the TM2 plane</translation>
    </message>
    <message>
        <source>affine6：TM2 平面上的仿射轉換</source>
        <translation>affine6: affine transformation on the TM2 plane</translation>
    </message>
    <message>
        <source>共同點檔案：每行一點，依序為點名、TWD67 E N、TWD97 E N（或經度、緯度），以空白、Tab 或逗號分隔；# 之後為註解。檔案可拖放到本頁，從試算表複製的列可按 Ctrl+V 貼上。</source>
        <translation>Common-point file: one point per line, name, TWD67 E N, TWD97 E N (or longitudes and latitudes), separated by blanks, tabs or commas; # starts a comment. A file may be dropped on the page, and rows copied from a spreadsheet pasted with Ctrl+V.</translation>
    </message>
    <message>
        <source>選擇共同點檔案</source>
        <translation>Choose the common-point file</translation>
    </message>
    <message>
        <source>TM2 E N（參數設定的中央經線）</source>
        <translation>TM2 E N (central meridian of the parameter bar)</translation>
    </message>
    <message>
        <source>經度 緯度（度）</source>
        <translation>longitude latitude (degrees)</translation>
    </message>
    <message>
        <source>檔案中的坐標：參數設定之中央經線的 TM2 坐標，或經緯度</source>
        <translation>What the file&apos;s coordinates are: TM2 on the parameter bar&apos;s central meridian, or longitudes and latitudes</translation>
    </message>
    <message>
        <source>shift3 與 helmert7 取代兩坐標框架間的轉換；plane4 與 affine6 在 TM2 平面上轉換</source>
        <translation>shift3 and helmert7 replace the shift between the frames; plane4 and affine6 work on the TM2 plane</translation>
    </message>
    <message>
        <source>以共同點擬合模型 (Ctrl+Return)</source>
        <translation>Fit the model to the common points (Ctrl+Return)</translation>
    </message>
    <message>
        <source>參數</source>
        <translation>parameter</translation>
    </message>
    <message>
        <source>數值</source>
        <translation>value</translation>
    </message>
    <message>
        <source>單位</source>
        <translation>unit</translation>
    </message>
    <message>
        <source>標準誤差</source>
        <translation>standard error</translation>
    </message>
    <message>
        <source>備註</source>
        <translation>note</translation>
    </message>
    <message>
        <source>擬合參數</source>
        <translation>Fitted parameters</translation>
    </message>
    <message>
        <source>擬合的參數，與 PARAMS 檔所存相同，附標準誤差；「無法決定」：這些點只決定它與其他參數的組合</source>
        <translation>The fitted parameters as the PARAMS file holds them, with their standard errors; &quot;undetermined&quot;: the points fix only its combination with the others</translation>
    </message>
    <message>
        <source>點名</source>
        <translation>name</translation>
    </message>
    <message>
        <source>長度</source>
        <translation>length</translation>
    </message>
    <message>
        <source>剔除 dE</source>
        <translation>LOO dE</translation>
    </message>
    <message>
        <source>剔除 dN</source>
        <translation>LOO dN</translation>
    </message>
    <message>
        <source>剔除長度</source>
        <translation>LOO length</translation>
    </message>
    <message>
        <source>離群</source>
        <translation>outlier</translation>
    </message>
    <message>
        <source>殘差</source>
        <translation>Residuals</translation>
    </message>
    <message>
        <source>擬合值減已知的 TWD97 TM2 坐標，單位公尺；剔除：不用該點擬合所得的殘差（-：其餘的點無法決定模型）。離群點的剔除長度超過 RMS 的 3 倍。按欄名可排序。</source>
        <translation>Fitted minus given TWD97 TM2, metres; LOO: fitted without the point (-: the other points do not determine the model). An outlier&apos;s LOO length exceeds 3 times the RMS. Click a header to sort.</translation>
    </message>
    <message>
        <source>將參數存成 PARAMS 檔，供 kestrome-convert --transform 使用（與 kestrome-convert fit --output 寫出的檔案相同）</source>
        <translation>Save the parameters as a PARAMS file, for kestrome-convert --transform (the same file kestrome-convert fit --output writes)</translation>
    </message>
    <message>
        <source>將此轉換用於表格與圖層頁（尚未儲存時先儲存）</source>
        <translation>Make this transformation the table page&apos;s (saved first when it is not saved yet)</translation>
    </message>
    <message>
        <source>開啟共同點檔案</source>
        <translation>Open common points</translation>
    </message>
    <message>
        <source>共同點 (*.txt *.csv *.tsv *.dat)</source>
        <translation>Common points (*.txt *.csv *.tsv *.dat)</translation>
    </message>
    <message>
        <source>所有檔案 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>儲存參數</source>
        <translation>Save parameters</translation>
    </message>
    <message>
        <source>轉換參數 (*.txt *.params)</source>
        <translation>Transformation parameters (*.txt *.params)</translation>
    </message>
    <message>
        <source>剪貼簿中沒有可擬合的列</source>
        <translation>The clipboard holds no rows to fit</translation>
    </message>
    <message>
        <source>已貼上 %1 列</source>
        <translation>%1 pasted rows</translation>
    </message>
    <message>
        <source>請選擇共同點檔案、將檔案拖放到本頁，或貼上資料列</source>
        <translation>Choose a common-point file, drop one on the page or paste rows</translation>
    </message>
    <message>
        <source>這些共同點分布的範圍太小，無法區分 helmert7 的旋轉與平移：參數超出範圍，不能儲存或使用。請改用 plane4 或 affine6。</source>
        <translation>The common points cover too small an area to separate the rotations of helmert7 from its translations: its parameters are out of range and cannot be saved or used. Use plane4 or affine6.</translation>
    </message>
    <message>
        <source>這些共同點分布的範圍太小，無法決定 %1 的參數：參數超出範圍，不能儲存或使用。請加入分布較廣的點。</source>
        <translation>The common points cover too small an area to determine the parameters of %1: they are out of range and cannot be saved or used. Add points spread more widely.</translation>
    </message>
    <message>
        <source>勾選的點已變更：按「擬合」以勾選的點重新擬合。</source>
        <translation>The checked points have changed: press Fit to fit the checked points again.</translation>
    </message>
    <message>
        <source>無法決定</source>
        <translation>undetermined</translation>
    </message>
    <message>
        <source>這些點無法決定此參數，只能決定它與其他參數的組合：其標準誤差達其界限的二十分之一以上。參數較少的模型較適合這些點。</source>
        <translation>The points do not determine this parameter, only its combination with the others: its standard error is a twentieth of its bounds or more. A model with fewer parameters suits these points better.</translation>
    </message>
    <message>
        <source>離群點</source>
        <translation>outlier</translation>
    </message>
    <message>
        <source>已排除</source>
        <translation>left out</translation>
    </message>
    <message>
        <source>勾選：用於擬合；取消勾選後按「擬合」，即不用此點重新擬合</source>
        <translation>Checked: used in the fit; uncheck it and press Fit to fit again without this point</translation>
    </message>
    <message>
        <source>%1，%2 點：單一坐標標準誤差 %3 m（多餘觀測數 %4，條件數 %5）；RMS %6 m；離群點 %7 個</source>
        <translation>%1 from %2 points: standard error of one coordinate %3 m (redundancy %4, condition number %5); RMS %6 m; %7 outlier(s)</translation>
    </message>
    <message numerus="yes">
        <source>；已排除 %n 點：%1</source>
        <translation>
            <numerusform>; %n point left out: %1</numerusform>
            <numerusform>; %n points left out: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>離群點：%1（可取消勾選後重新擬合）</source>
        <translation>outliers: %1 (uncheck them and fit again)</translation>
    </message>
    <message>
        <source>這些點無法決定的參數：%1（參數較少的模型較適合這些點）</source>
        <translation>parameters the points do not determine: %1 (a model with fewer parameters suits these points better)</translation>
    </message>
    <message>
        <source>擬合結果可疑</source>
        <translation>Doubtful fit</translation>
    </message>
    <message>
        <source>這組參數可能不可靠：
・%1

仍要%2？</source>
        <translation>These parameters may not be reliable:
• %1

%2 all the same?</translation>
    </message>
    <message>
        <source>請先擬合轉換</source>
        <translation>Fit a transformation first</translation>
    </message>
    <message>
        <source>儲存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>參數檔會取代共同點檔案 %1</source>
        <translation>The parameters would replace the common-point file %1</translation>
    </message>
    <message>
        <source>無法建立檔案 %1</source>
        <translation>Cannot create file %1</translation>
    </message>
    <message>
        <source>沒有可使用此轉換的表格頁</source>
        <translation>There is no table page to use the transformation</translation>
    </message>
    <message>
        <source>用於表格轉換</source>
        <translation>Use for the table page</translation>
    </message>
    <message>
        <source>共同點分布的範圍不到要轉換範圍的 1/5：共同點外框的對角線 %1 公里，表格頁輸入 (%2) 外框的對角線 %3 公里；範圍外的點是外插的</source>
        <translation>The common points spread over less than 1/5 of what is to be converted: the diagonal of their box is %1 km, that of the table page's input (%2) %3 km; points beyond them are extrapolated</translation>
    </message>
</context>
<context>
    <name>kestrome::MultiRowTabs</name>
    <message>
        <source>頁面</source>
        <translation>Pages</translation>
    </message>
</context>
<context>
    <name>kestrome::ResultBox</name>
    <message>
        <source>複製(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>全選(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>kestrome::TableMap</name>
    <message>
        <source>轉換結果地圖</source>
        <translation>Map of the converted points</translation>
    </message>
    <message>
        <source>轉換後的點與台灣、澎湖、金門的海岸線，以輸出的坐標系統繪製；離陸地逾 50 公里的點為橘色。滑鼠滾輪或 +/-：縮放；F：縮放到所有的點；按兩下：點與海岸線全部顯示。</source>
        <translation>The converted points with the coastline of Taiwan, Penghu and Kinmen, in the output's coordinate system; points more than 50 km from land are orange. Mouse wheel or +/-: zoom; F: zoom to all the points; double click: show points and coastline.</translation>
    </message>
    <message>
        <source>轉換後在此顯示結果的點</source>
        <translation>The converted points are shown here after a run</translation>
    </message>
    <message>
        <source>圖層的圖徵不在地圖上顯示</source>
        <translation>A layer's features are not drawn on the map</translation>
    </message>
    <message>
        <source>%1 個圖徵失敗</source>
        <translation>%1 features failed</translation>
    </message>
    <message>
        <source>%1 點</source>
        <translation>%1 points</translation>
    </message>
    <message>
        <source>%1 點離陸地逾 50 公里</source>
        <translation>%1 points more than 50 km from land</translation>
    </message>
    <message>
        <source>%1 列失敗 (無坐標，未畫出)</source>
        <translation>%1 rows failed (no coordinates, not drawn)</translation>
    </message>
    <message>
        <source>尚未轉換。</source>
        <translation>Nothing converted yet.</translation>
    </message>
    <message>
        <source>圖層的圖徵不在地圖上顯示。%1 個圖徵失敗。</source>
        <translation>A layer's features are not drawn on the map. %1 features failed.</translation>
    </message>
    <message>
        <source>已轉換 %1 點，畫出 %2 點；%3 點離陸地逾 50 公里；%4 列失敗，無坐標而未畫出。</source>
        <translation>%1 points converted, %2 drawn; %3 points more than 50 km from land; %4 rows failed, not drawn as they have no coordinates.</translation>
    </message>
</context>
</TS>
