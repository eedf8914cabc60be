// Wave distortion of the texture coordinates; tinted by a uniform colour.
uniform sampler2D base_texture;
uniform vec4 p_color;
uniform vec2 base_time;
uniform vec2 wave_mag;
uniform vec2 wave_freq;
uniform vec2 phase_mult;
uniform vec2 wave_number;
varying vec2 p_textureCoord;

void main() {
    vec2 uv = p_textureCoord;
    vec2 c = uv - 0.5;
    vec2 warped;
    warped.x = uv.x + wave_mag.x * sin(wave_number.x * c.x + wave_freq.x * base_time.x +
                                       phase_mult.x * c.y);
    warped.y = uv.y + wave_mag.y * cos(wave_number.y * c.y + wave_freq.y * base_time.y +
                                       phase_mult.y * c.x);
    gl_FragColor = texture2D(base_texture, warped) * p_color;
}
